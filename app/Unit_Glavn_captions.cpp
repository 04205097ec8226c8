/*
 * Carries the form's captions, line widths, point marks, 3D switches and picture into m_document,
 * and the captions also to Chart1. Text takes one road: a finished line edit and setEditText both
 * end in reportTextIfChanged, which compares the text with the last one reported and picks the
 * handler by the control's object name. connectCaptionHandlers records the starting texts and
 * wires the signals, so the controls must exist before it runs. The caption handlers take no
 * arguments and read the current text from their control.
 */
#include "app/Unit_Glavn.h"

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

using Handler = void (TForm_Glavn::*)();
} // namespace

namespace {
// Sets one field of the headers of the slots an edit serves.
void editHeaders(GraphDocument& document, std::initializer_list<GraphSlot> targets,
                 QString GraphHeader::*field, const QString& text) {
    for (GraphSlot slot : targets) {
        // A copy is changed in one field and set back whole, so the slot's other captions are
        // kept.
        GraphHeader h = document.header(slot);
        h.*field = text;
        document.setHeader(slot, h);
    }
}

// These two slots share axis titles, line width and point marks; the formula graph is left out of
// such edits.
constexpr std::initializer_list<GraphSlot> kArbitrary = {GraphSlot::Graph1, GraphSlot::Graph2};
} // namespace

void TForm_Glavn::НазвГраф1Change() {
    editHeaders(m_document, {GraphSlot::Graph1}, &GraphHeader::name, НазвГраф1->text());
    // The three name edits share the chart's title: each passes its own text, whichever graph it
    // belongs to.
    Chart1->setTitleLines({НазвГраф1->text()});
}

void TForm_Glavn::НазвГраф2Change() {
    editHeaders(m_document, {GraphSlot::Graph2}, &GraphHeader::name, НазвГраф2->text());
    Chart1->setTitleLines({НазвГраф2->text()});
}

void TForm_Glavn::EditНазГрафФорChange() {
    editHeaders(m_document, {GraphSlot::Formula}, &GraphHeader::name, EditНазГрафФор->text());
    Chart1->setTitleLines({EditНазГрафФор->text()});
}

void TForm_Glavn::ПояснениеГраф1Change() {
    editHeaders(m_document, {GraphSlot::Graph1}, &GraphHeader::description, ПояснениеГраф1->toPlainText());
    Chart1->setFootLines({ПояснениеГраф1->toPlainText()});
}

void TForm_Glavn::ПояснениеГраф2Change() {
    editHeaders(m_document, {GraphSlot::Graph2}, &GraphHeader::description, ПояснениеГраф2->toPlainText());
    Chart1->setFootLines({ПояснениеГраф2->toPlainText()});
}

void TForm_Glavn::ПояснКГрафФорChange() {
    editHeaders(m_document, {GraphSlot::Formula}, &GraphHeader::description, ПояснКГрафФор->toPlainText());
    Chart1->setFootLines({ПояснКГрафФор->toPlainText()});
}

void TForm_Glavn::ОсьХChange() {
    editHeaders(m_document, kArbitrary, &GraphHeader::axisX, ОсьХ->text());
    Chart1->setBottomAxisTitle(ОсьХ->text());
}

void TForm_Glavn::ОсьYChange() {
    editHeaders(m_document, kArbitrary, &GraphHeader::axisY, ОсьY->text());
    Chart1->setLeftAxisTitle(ОсьY->text());
}

void TForm_Glavn::setLineWidth(std::initializer_list<GraphSlot> targets, double width) {
    for (GraphSlot slot : targets) {
        GraphLook look = m_document.look(slot);
        look.lineWidth = width;
        m_document.setLook(slot, look);
    }
}

void TForm_Glavn::TrackBar1Change() {
    setLineWidth(kArbitrary, TrackBar1->floatValue());
}

void TForm_Glavn::TrackBar2Change() {
    setLineWidth({GraphSlot::Formula}, TrackBar2->floatValue());
}

void TForm_Glavn::Switch2D_3DSwitch() {
    m_document.setView3D(Switch2D_3D->isChecked());
}

// Sets the same document flag as Switch2D_3D, so the switch toggled last decides.
void TForm_Glavn::Switch2Switch() {
    m_document.setView3D(Switch2->isChecked());
}

void TForm_Glavn::showPointsAndMarks(bool on) {
    for (GraphSlot slot : kArbitrary) {
        GraphLook look = m_document.look(slot);
        look.circles = on;
        look.marks = on;
        m_document.setLook(slot, look);
    }
}

void TForm_Glavn::ВклВыклТочкиПроизвClick() {
    showPointsAndMarks(ВклВыклТочкиПроизв->isChecked());
}

void TForm_Glavn::ВклВыклТочкиФормулыClick() {
    showPointsAndMarks(ВклВыклТочкиФормулы->isChecked());
}

void TForm_Glavn::ColorComboBox1Change() {
    GraphLook look = m_document.look(GraphSlot::Graph1);
    // The same box also gives importCsv and pastePoints the colour for points that come without
    // one.
    look.color = ColorComboBox1->color();
    m_document.setLook(GraphSlot::Graph1, look);
}

void TForm_Glavn::Button7Click() {
    const QString file = seams().openFileName(this, OpenDialog1->request);
    if (file.isEmpty()) return;
    QImageReader reader(file);
    const QString name = QFileInfo(file).fileName();
    // A picture claiming absurd dimensions is refused before anything is allocated for it.
    constexpr qint64 kMaxPixels = 100'000'000;
    // The size can be invalid when the format does not tell it before decoding; the check below is
    // then skipped and the allocation limit is what bounds the read.
    const QSize size = reader.size();
    // The cast keeps the product from overflowing int: 50000×50000 is 2,500,000,000 and is
    // refused, while 10000×10000 equals the limit and passes.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        throw GrafikiError(QStringLiteral("Картинка «%1» слишком велика (%2×%3 точек).")
                               .arg(name)
                               .arg(size.width())
                               .arg(size.height()));
    // Counted in megabytes and set for the whole process, before read(): 100 million pixels of 4
    // bytes fit, while a picture needing more than 512 MB comes back null.
    QImageReader::setAllocationLimit(512);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw GrafikiError(QStringLiteral("Не удалось загрузить картинку из файла «%1»: файл пуст, повреждён "
                                          "или не является изображением.")
                               .arg(name));
    // Reached only with a decoded picture, so a cancelled dialog or a failed read leaves the
    // document's picture alone.
    m_document.setPicture(file, picture);
}

void TForm_Glavn::setEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    edit->setText(text);
    // setText does not emit editingFinished, so a text set from code has to be reported here.
    reportTextIfChanged(edit, text);
}

void TForm_Glavn::reportTextIfChanged(QObject* control, const QString& text) {
    if (control->property(kReported).toString() == text) return;
    // Recorded before the handler runs. Enter followed by leaving the edit emits editingFinished
    // twice, and the second finds the same text and stops above.
    control->setProperty(kReported, text);
    // The keys must match the object names exactly; for a control not listed the text is recorded
    // and no handler runs.
    static const std::pair<const char*, Handler> handlers[] = {
        {"НазвГраф1", &TForm_Glavn::НазвГраф1Change},
        {"EditНазГрафФор", &TForm_Glavn::EditНазГрафФорChange},
        {"ПояснениеГраф1", &TForm_Glavn::ПояснениеГраф1Change},
        {"НазвГраф2", &TForm_Glavn::НазвГраф2Change},
        {"ПояснениеГраф2", &TForm_Glavn::ПояснениеГраф2Change},
        {"ПояснКГрафФор", &TForm_Glavn::ПояснКГрафФорChange},
        {"ОсьХ", &TForm_Glavn::ОсьХChange},
        {"ОсьY", &TForm_Glavn::ОсьYChange},
    };
    for (const auto& [name, handler] : handlers)
        if (control->objectName() == QString::fromUtf8(name)) return (this->*handler)();
}

void TForm_Glavn::connectCaptionHandlers() {
    // Edits report when the user finishes editing (Enter or leaving them), memos when they lose
    // the focus; either only when the text differs from what was last reported.
    for (QLineEdit* e : {НазвГраф1, НазвГраф2, EditНазГрафФор, ОсьХ, ОсьY}) {
        // The starting text counts as reported, so leaving an untouched edit changes nothing.
        e->setProperty(kReported, e->text());
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { guarded([&] { reportTextIfChanged(e, e->text()); }); });
    }
    for (QPlainTextEdit* m : {ПояснениеГраф1, ПояснениеГраф2, ПояснКГрафФор}) {
        m->setProperty(kReported, m->toPlainText());
        // QPlainTextEdit has no editingFinished signal, so the form watches the memo's events
        // instead.
        m->installEventFilter(this);
    }
    bind(TrackBar1, &QSlider::valueChanged, &TForm_Glavn::TrackBar1Change);
    bind(TrackBar2, &QSlider::valueChanged, &TForm_Glavn::TrackBar2Change);
    bind(Switch2D_3D, &Switch::toggled, &TForm_Glavn::Switch2D_3DSwitch);
    bind(Switch2, &Switch::toggled, &TForm_Glavn::Switch2Switch);
    // clicked comes from the user and not from setChecked, so setting the box from code does not
    // change the looks.
    bind(ВклВыклТочкиПроизв, &QCheckBox::clicked, &TForm_Glavn::ВклВыклТочкиПроизвClick);
    bind(ВклВыклТочкиФормулы, &QCheckBox::clicked, &TForm_Glavn::ВклВыклТочкиФормулыClick);
    bind(ColorComboBox1, &QComboBox::currentIndexChanged, &TForm_Glavn::ColorComboBox1Change);
    bind(Button7, &QPushButton::clicked, &TForm_Glavn::Button7Click);
    bind(Button1, &QPushButton::clicked, &TForm_Glavn::Button7Click);
}
