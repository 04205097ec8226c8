// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reports: the Word report of the graphs chosen and loaded from the database, made from the
// template Data/Source.doc, and the OpenDocument report of the graphs on screen with the chart and
// their points. Each opens in the word processor; one that cannot be opened is offered to be saved.

#include "app/window/Room.h"

#include "model/GraphDocument.h"

#include <QByteArray>
#include <QStringList>

struct FileDialogRequest;

class Reports : public Room {
public:
    // Adds the OpenDocument report beside the Word reports and follows which arbitrary graph is
    // chosen last: the Word report takes its date.
    explicit Reports(House& house);
    void wordArbitrary();
    void wordFormula();
    void chartReport();

private:
    void writeReport(const QStringList& paragraphs);
    // The question first, then the save dialog of the request (its folder is the user's
    // documents); the file takes the extension of the request's name.
    static QString unopenedReportQuestion(const QString& reason);
    void offerToKeepReport(const QString& question, const QByteArray& document, FileDialogRequest request);

    GraphSlot m_reportDateSlot = GraphSlot::Graph1;
};
