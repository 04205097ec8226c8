// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/ChartLook.h"
#include "app/widgets/ColorComboBox.h"
#include "app/widgets/DialogSettings.h"
#include "app/widgets/Switch.h"
#include "app/widgets/TrackBar.h"

#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"
#include "app/window/SlotControls.h"
#include "chart/GrafikChart.h"
#include "model/DocumentHistory.h"

#include "base/GrafikiError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// The text a control last reported; a change is reported only when the text differs from it.
constexpr const char* kReported = "reportedText";
} // namespace

namespace {
// Sets one field of the headers of the slots an edit serves.
void editHeaders(DocumentHistory& history, std::initializer_list<GraphSlot> targets,
                 QString GraphHeader::*field, const QString& text) {
    for (GraphSlot slot : targets) {
        // The header is copied, one field replaced and the whole put back, so the other captions
        // of the slot survive the edit.
        GraphHeader h = history.document().header(slot);
        h.*field = text;
        history.setHeader(slot, h);
    }
}

// The axis edits serve the headers of the graphs with axis captions.
void editAxisCaptions(DocumentHistory& history, QString GraphHeader::*field, const QString& text) {
    // One pair of axis edits serves several graphs, so the text is written to the header of each
    // slot whose traits have axis captions.
    for (GraphSlot slot : kGraphSlots)
        if (slotTraits(slot).axisCaptions) editHeaders(history, {slot}, field, text);
}

// The looks belong to the lists: one graph of each.
constexpr std::initializer_list<GraphSlot> kEveryList = {kListSlots[0], kListSlots[1]};
} // namespace

void ChartLook::nameEdited(GraphSlot slot) {
    const QString name = slotControls(w, slot).name->text();
    // The document is written first and the chart second. The title becomes the name of the slot
    // just edited, whichever slot that is.
    editHeaders(history(), {slot}, &GraphHeader::name, name);
    w.Chart1->setTitleLines({name});
}

void ChartLook::descriptionEdited(GraphSlot slot) {
    const QString description = slotControls(w, slot).description->toPlainText();
    // Same path as a name: the header's description through the history, then the chart's foot.
    editHeaders(history(), {slot}, &GraphHeader::description, description);
    w.Chart1->setFootLines({description});
}

void ChartLook::axisXEdited() {
    editAxisCaptions(history(), &GraphHeader::axisX, w.ОсьХ->text());
    w.Chart1->setBottomAxisTitle(w.ОсьХ->text());
}

void ChartLook::axisYEdited() {
    editAxisCaptions(history(), &GraphHeader::axisY, w.ОсьY->text());
    w.Chart1->setLeftAxisTitle(w.ОсьY->text());
}

void ChartLook::setLineWidth(std::initializer_list<GraphSlot> targets, double width) {
    for (GraphSlot slot : targets) {
        // Look is read, changed in one field and written back, so colour, circles and marks keep
        // their values.
        GraphLook look = document().look(slot);
        look.lineWidth = width;
        history().setLook(slot, look);
    }
}

void ChartLook::arbitraryWidthChanged() {
    // One slot stands for each list, because the look belongs to the list. Naming two slots of one
    // list would write the same look twice.
    setLineWidth(kEveryList, w.TrackBar1->floatValue());
}

void ChartLook::formulaWidthChanged() {
    setLineWidth({GraphSlot::Formula}, w.TrackBar2->floatValue());
}

void ChartLook::arbitraryView3DSwitched() {
    // The 3D setting takes no slot: both switches write the same value of the document.
    history().setView3D(w.Switch2D_3D->isChecked());
}

void ChartLook::formulaView3DSwitched() {
    history().setView3D(w.Switch2->isChecked());
}

void ChartLook::showPointsAndMarks(bool on) {
    for (GraphSlot slot : kEveryList) {
        // Circles and marks are set together from one box, so they cannot be switched separately
        // here.
        GraphLook look = document().look(slot);
        look.circles = on;
        look.marks = on;
        history().setLook(slot, look);
    }
}

void ChartLook::arbitraryPointsClicked() {
    showPointsAndMarks(w.ВклВыклТочкиПроизв->isChecked());
}

void ChartLook::formulaPointsClicked() {
    showPointsAndMarks(w.ВклВыклТочкиФормулы->isChecked());
}

void ChartLook::colourChosen() {
    GraphLook look = document().look(GraphSlot::Graph1);
    look.color = w.ColorComboBox1->color();
    history().setLook(GraphSlot::Graph1, look);
}

void ChartLook::choosePicture() {
    const QString file = seams().openFileName(window(), w.OpenDialog1->request);
    // An empty name means that no file was chosen, and the present picture stays.
    if (file.isEmpty()) return;
    QImageReader reader(file);
    const QString name = QFileInfo(file).fileName();
    // A picture claiming absurd dimensions is refused with nothing allocated for it.
    constexpr qint64 kMaxPixels = 100'000'000;
    // The size is asked for before decoding. It is invalid when the format cannot tell it, and
    // then the check below is skipped and the allocation limit is what remains.
    const QSize size = reader.size();
    // The product is computed in 64 bits: 50000×50000 is 2,500,000,000, which does not fit an int.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        throw GrafikiError(QStringLiteral("Картинка «%1» слишком велика (%2×%3 точек).")
                               .arg(name)
                               .arg(size.width())
                               .arg(size.height()));
    // The limit is in megabytes and holds for the whole process, not for this reader alone. A
    // picture of 100,000,000 pixels at four bytes each needs about 381 of them, so what passes the
    // check above still fits at that depth.
    QImageReader::setAllocationLimit(512);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw GrafikiError(QStringLiteral("Не удалось загрузить картинку из файла «%1»: файл пуст, повреждён "
                                          "или не является изображением.")
                               .arg(name));
    // Reached only with a decoded picture. The throws above leave the document's picture
    // untouched.
    history().setPicture(file, picture);
}

void ChartLook::removePicture() {
    history().setPicture(QString(), QImage());
}

void ChartLook::setEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    // setText does not emit editingFinished, so the report has to be made by hand on the next
    // line.
    edit->setText(text);
    reportTextIfChanged(edit, text);
}

void ChartLook::reportTextIfChanged(QObject* control, const QString& text) {
    if (control->property(kReported).toString() == text) return;
    // Recorded before the handler runs, so a second report of the same text made during the
    // handler ends at the check above.
    control->setProperty(kReported, text);
    // Which edit it is, by the name it carries.
    static const std::pair<const char*, void (*)(ChartLook&)> handlers[] = {
        {"НазвГраф1", [](ChartLook& r) { r.nameEdited(GraphSlot::Graph1); }},
        {"EditНазГрафФор", [](ChartLook& r) { r.nameEdited(GraphSlot::Formula); }},
        {"ПояснениеГраф1", [](ChartLook& r) { r.descriptionEdited(GraphSlot::Graph1); }},
        {"НазвГраф2", [](ChartLook& r) { r.nameEdited(GraphSlot::Graph2); }},
        {"ПояснениеГраф2", [](ChartLook& r) { r.descriptionEdited(GraphSlot::Graph2); }},
        {"ПояснКГрафФор", [](ChartLook& r) { r.descriptionEdited(GraphSlot::Formula); }},
        {"ОсьХ", [](ChartLook& r) { r.axisXEdited(); }},
        {"ОсьY", [](ChartLook& r) { r.axisYEdited(); }},
    };
    // The first matching name wins. A control whose name is not in the table has its text recorded
    // and nothing else happens.
    for (const auto& [name, handler] : handlers)
        if (control->objectName() == QString::fromUtf8(name)) return handler(*this);
}

ChartLook::ChartLook(House& house) : Room(house) {
    // Edits report when the user finishes editing (Enter or leaving them), memos when they lose
    // the focus; either only when the text differs from the last one reported.
    for (QLineEdit* e : {w.НазвГраф1, w.НазвГраф2, w.EditНазГрафФор, w.ОсьХ, w.ОсьY}) {
        // The starting text counts as reported, so that leaving an untouched edit changes nothing.
        e->setProperty(kReported, e->text());
        // Enter and the later loss of focus can both emit editingFinished; the recorded text
        // silences the second.
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { guarded([&] { reportTextIfChanged(e, e->text()); }); });
    }
    for (QPlainTextEdit* m : {w.ПояснениеГраф1, w.ПояснениеГраф2, w.ПояснКГрафФор}) {
        // A plain text edit has no editingFinished signal, so the window watches the memo's events
        // through the filter instead.
        m->setProperty(kReported, m->toPlainText());
        m->installEventFilter(window());
    }
}
