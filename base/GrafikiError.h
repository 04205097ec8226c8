// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// An error the user is told about in Russian. It carries the text as QString; what() gives UTF-8.
class GrafikiError : public std::runtime_error {
public:
    explicit GrafikiError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A floating-point fault of a computation: division by zero, invalid operation or overflow.
class FloatingPointError : public GrafikiError {
public:
    using GrafikiError::GrafikiError;
};
