// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// Mounts a folder read-only on itself, where the machine lets us; unmounted when destroyed.
struct ReadOnlyMount {
    // A copy would unmount the same folder a second time.
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    explicit ReadOnlyMount(const QString& folder) : m_folder(folder) {
        // The folder must be a mount point before it can be remounted read-only, hence two steps.
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}) != 0)
            return;
        m_bound = true;
        m_readOnly =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder}) == 0;
    }
    ~ReadOnlyMount() {
        // Depends on the bind alone, so a folder whose remount failed is still released.
        if (m_bound) QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    // False when either step failed; a test has to ask before it relies on writes being refused.
    bool readOnly() const { return m_readOnly; }

private:
    QString m_folder;
    bool m_bound = false;
    bool m_readOnly = false;
};
