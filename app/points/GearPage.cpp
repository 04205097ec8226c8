// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/points/GearPage.h"

#include "app/points/PointStamp.h"
#include "app/seams/UiSeams.h"
#include "app/view/ChartLook.h"
#include "app/widgets/Artwork.h"
#include "app/widgets/ColorComboBox.h"
#include "app/widgets/DialogSettings.h"
#include "app/widgets/NumberBox.h"
#include "app/widgets/RefusedNumbers.h"
#include "app/window/FormWidgets.h"
#include "app/window/Rooms.h"
#include "app/window/SlotControls.h"
#include "chart/GrafikChart.h"
#include "export/DxfExport.h"
#include "export/VectorExport.h"
#include "generators/GearWheel.h"
#include "model/DocumentHistory.h"
#include "model/RussianLocale.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {
// build() compares both graph name boxes with this text; a match counts, like an empty box, as a
// name not given yet.
const QString kUntouchedName = QStringLiteral("Название графика:");

// Writes the fewest digits that read back as the same double, so a copied dimension keeps the
// precision that the table's four decimals drop.
QString fullNumber(double v) {
    return russianLocale().toString(v, 'g', QLocale::FloatingPointShortest);
}

// A circle drawn over the wheel while graph 1 holds the outline it belongs to.
class WheelCircle : public AnalysisRecipe {
public:
    // An empty outline ties the circle to no wheel: compute() then skips its comparison and gives
    // the circle whatever graph 1 holds.
    WheelCircle(QPointF centre, double radius, std::vector<QPointF> outline)
        : m_centre(centre), m_radius(radius), m_outline(std::move(outline)) {}
    // Gives either the circle's points or, when graph 1 no longer matches the kept outline, the
    // text to show in their place.
    std::variant<AnalysisShape, QString> compute(std::span<const StoredPoint> source) const override {
        if (!m_outline.empty()) {
            // Coordinates are compared exactly, with no tolerance, so a single point moved, added
            // or removed hides the circle. The sizes are compared first because the loop runs over
            // source and would otherwise index past the end of m_outline.
            bool same = source.size() == m_outline.size();
            for (std::size_t i = 0; same && i < source.size(); ++i)
                same = source[i].Koordin_X == m_outline[i].x() && source[i].Koordin_Y == m_outline[i].y();
            if (!same) return QStringLiteral("Окружности колеса не показаны: точки графика 1 — уже не это колесо.");
        }
        AnalysisShape shape;
        // 720 steps of half a degree, plus one more point to close the circle.
        const int n = 721;
        shape.x.reserve(n);
        shape.y.reserve(n);
        for (int i = 0; i < n; ++i) {
            // The remainder brings the last point, i = 720, back to t = 0, so it equals the first
            // to the last bit; sin(2π) in floating point is not quite zero and would leave a tiny
            // gap. For example, i = 180 gives t = π/2, the top of the circle.
            const double t = 2 * std::numbers::pi * (i % (n - 1)) / (n - 1);
            shape.x.push_back(m_centre.x() + m_radius * std::cos(t));
            shape.y.push_back(m_centre.y() + m_radius * std::sin(t));
        }
        return shape;
    }

private:
    QPointF m_centre;
    double m_radius;
    std::vector<QPointF> m_outline;
};

// The index is shared with kCircleColours and with radii in showCircles(): a change of order in
// one must be made in all three.
const char* const kCircleNames[4] = {"Делительная окружность d", "Основная окружность db", "Окружность вершин da",
                                     "Окружность впадин df"};
const QColor kCircleColours[4] = {QColor(0x2E7D32), QColor(0x6A1B9A), QColor(0xC62828), QColor(0x1565C0)};

// Keeps the outline's order, which both the drawn line and the later point by point comparisons
// with the wheel rely on.
std::vector<StoredPoint> storedPoints(const gear::Outline& o, qint32 colour) {
    std::vector<StoredPoint> points;
    points.reserve(o.points.size());
    for (const QPointF& p : o.points)
        points.push_back({p.x(), p.y(), colour});
    return points;
}
} // namespace

GearPage::GearPage(House& house) : Room(house) {
    ЗубчатоеКолесо = new QWidget;
    ЗубчатоеКолесо->setObjectName(QStringLiteral("ЗубчатоеКолесо"));
    // The position is looked up from the neighbouring page rather than fixed, so the page stays
    // next to it if the tabs before it change.
    w.ЗакладкиФормул->insertTab(w.ЗакладкиФормул->indexOf(w.СвояФормула) + 1, ЗубчатоеКолесо,
                                QStringLiteral("Зубчатое колесо"));
    // With four pages the tab bar may scroll; its arrows are for the mouse, the keys switch pages
    // on the bar itself, so Tab goes from the bar straight to the page.
    for (QToolButton* arrow : w.ЗакладкиФормул->tabBar()->findChildren<QToolButton*>())
        arrow->setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(ЗубчатоеКолесо);
    int row = 0;
    // Makes one captioned row. It holds row by reference and steps it, so the order of the calls
    // is the order on the page. The limits come from the gear generator's own ranges, and a box
    // for a count gets 0 decimals.
    auto box = [&](const char* name, const QString& caption, gear::Range range, int decimals, double value,
                   const QString& hint) {
        auto* b = new NumberBox(ЗубчатоеКолесо, range.low, range.high, decimals, value);
        b->setObjectName(QString::fromUtf8(name));
        auto* l = new QLabel(caption, ЗубчатоеКолесо);
        l->setBuddy(b);
        b->setToolTip(hint);
        grid->addWidget(l, row, 0);
        grid->addWidget(b, row, 1);
        ++row;
        return b;
    };
    МодульЗуба = box("МодульЗуба", QStringLiteral("Модуль m, мм:"), gear::kModule, 2, 2,
                     QStringLiteral("Делительный диаметр d = m·z"));
    ЧислоЗубьев = box("ЧислоЗубьев", QStringLiteral("Число зубьев z:"), gear::kTeeth, 0, 20, {});
    УголПрофиля = box("УголПрофиля", QStringLiteral("Угол профиля α, °:"), gear::kAngle, 1, 20,
                      QStringLiteral("Угол профиля исходного контура; стандартный 20°"));
    СмещениеПрофиля = box("СмещениеПрофиля", QStringLiteral("Смещение профиля x:"), gear::kShift, 2, 0,
                          QStringLiteral("Коэффициент смещения исходного контура от центра колеса"));
    КоэфГоловки = box("КоэфГоловки", QStringLiteral("Коэффициент высоты головки ha*:"), gear::kAddendum, 2, 1, {});
    КоэфНожки = box("КоэфНожки", QStringLiteral("Коэффициент высоты ножки hf*:"), gear::kDedendum, 2, 1.25, {});
    КоэфСкругления = box("КоэфСкругления", QStringLiteral("Коэффициент радиуса скругления ρf*:"), gear::kFillet, 2,
                         0.38, QStringLiteral("Радиус скругления вершины зуба рейки в модулях; 0,38 по ISO 53, профиль A"));
    ТочекНаБоковину = box("ТочекНаБоковину", QStringLiteral("Точек на боковину:"), gear::kPerFlank, 0, 50,
                          QStringLiteral("Точек на эвольвенте и столько же на переходной кривой каждой боковой стороны зуба"));
    ПараЗацепления = new QCheckBox(QStringLiteral("Пара зацепления (второе колесо — в график 2)"), ЗубчатоеКолесо);
    ПараЗацепления->setObjectName(QStringLiteral("ПараЗацепления"));
    // Rows not made by box() have to step row themselves, or the next box would land in the same
    // cells.
    grid->addWidget(ПараЗацепления, row++, 0, 1, 2);
    ЧислоЗубьев2 = box("ЧислоЗубьев2", QStringLiteral("Число зубьев второго колеса z2:"), gear::kTeeth, 0, 40, {});
    СмещениеПрофиля2 =
        box("СмещениеПрофиля2", QStringLiteral("Смещение профиля второго колеса x2:"), gear::kShift, 2, 0, {});
    ОкружностиКолеса = new QCheckBox(QStringLiteral("Окружности: делительная, основная, вершин, впадин"), ЗубчатоеКолесо);
    ОкружностиКолеса->setObjectName(QStringLiteral("ОкружностиКолеса"));
    grid->addWidget(ОкружностиКолеса, row++, 0, 1, 2);
    ПостроитьКолесо = new QToolButton(ЗубчатоеКолесо);
    ПостроитьКолесо->setObjectName(QStringLiteral("ПостроитьКолесо"));
    ПостроитьКолесо->setToolTip(QStringLiteral("Построить колесо в графике 1 (и второе колесо пары в графике 2)"));
    ПостроитьКолесо->setIcon(artwork::icon(artwork::Icon::BuildGraph));
    ПостроитьКолесо->setIconSize(QSize(28, 28));
    ПостроитьКолесо->setFixedSize(40, 40);
    КопироватьРазмеры = new QPushButton(QStringLiteral("Копировать размеры"), ЗубчатоеКолесо);
    КопироватьРазмеры->setObjectName(QStringLiteral("КопироватьРазмеры"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ПостроитьКолесо);
    buttons->addStretch(1);
    buttons->addWidget(КопироватьРазмеры);
    grid->addLayout(buttons, row++, 0, 1, 2);
    // Starts with no rows, which copyDimensions() takes to mean that no wheel has been calculated
    // yet.
    РазмерыКолеса = new QTableWidget(0, 3, ЗубчатоеКолесо);
    РазмерыКолеса->setObjectName(QStringLiteral("РазмерыКолеса"));
    РазмерыКолеса->setHorizontalHeaderLabels(
        {QStringLiteral("Величина"), QStringLiteral("Обозначение"), QStringLiteral("Значение")});
    РазмерыКолеса->verticalHeader()->hide();
    РазмерыКолеса->setEditTriggers(QAbstractItemView::NoEditTriggers);
    РазмерыКолеса->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    РазмерыКолеса->setMinimumHeight(260);
    grid->addWidget(РазмерыКолеса, row++, 0, 1, 2);
    // By now row is one past the last row used; giving that empty row the stretch lets it take the
    // spare height, so the boxes stay together at the top.
    grid->setRowStretch(row, 1);

    bind(ПостроитьКолесо, &QToolButton::clicked, &GearPage::build);
    bind(ОкружностиКолеса, &QCheckBox::toggled, &GearPage::circlesToggled);
    bind(ПараЗацепления, &QCheckBox::toggled, &GearPage::pairToggled);
    bind(КопироватьРазмеры, &QPushButton::clicked, &GearPage::copyDimensions);
    // A new check box is unchecked and toggled comes only on a change, so this call is what
    // disables the second wheel's boxes at the start.
    pairToggled();

    // After printing, ahead of the database's copy, as the other files of the chart stand.
    СохрВDXF = new QAction(artwork::icon(artwork::Icon::VectorPicture), QStringLiteral("->Сохранить в DXF…"), window());
    СохрВDXF->setObjectName(QStringLiteral("СохрВDXF"));
    w.MenuItem_Save->insertAction(w.СохрКопиюБазы, СохрВDXF);
    bind(СохрВDXF, &QAction::triggered, &GearPage::saveDxf);
}

// The second wheel's boxes are open only while a pair is asked for, in step with recipe(), which
// reads them only then.
void GearPage::pairToggled() {
    for (NumberBox* b : {ЧислоЗубьев2, СмещениеПрофиля2})
        b->setEnabled(ПараЗацепления->isChecked());
}

std::optional<gear::GearRecipe> GearPage::recipe() {
    std::initializer_list<NumberBox*> boxes = {МодульЗуба, ЧислоЗубьев, УголПрофиля, СмещениеПрофиля, КоэфГоловки,
                                               КоэфНожки, КоэфСкругления, ТочекНаБоковину};
    if (numbersRefused(seams(), window(), boxes)) return std::nullopt;
    // Checked apart from the rest, so that an unacceptable number left in the disabled boxes of
    // the second wheel does not stop a single wheel from being built.
    if (ПараЗацепления->isChecked() && numbersRefused(seams(), window(), {ЧислоЗубьев2, СмещениеПрофиля2}))
        return std::nullopt;
    gear::GearRecipe r;
    r.wheel.m = МодульЗуба->value();
    // The cast drops nothing, as the box was made with 0 decimals; the same holds for the points
    // per flank and the second wheel's teeth.
    r.wheel.z = int(ЧислоЗубьев->value());
    r.wheel.alpha = УголПрофиля->value();
    r.wheel.x = СмещениеПрофиля->value();
    r.wheel.ha = КоэфГоловки->value();
    r.wheel.hf = КоэфНожки->value();
    r.wheel.rho = КоэфСкругления->value();
    r.wheel.perFlank = int(ТочекНаБоковину->value());
    // The mate brings only its own tooth count and shift; module, angle and the tooth coefficients
    // are taken from the first wheel. Without a pair r.mate stays empty.
    if (ПараЗацепления->isChecked()) r.mate = gear::MateInput{int(ЧислоЗубьев2->value()), СмещениеПрофиля2->value()};
    return r;
}

// Shows the message first, then puts the focus in the box at fault with its text selected, ready
// to be typed over.
void GearPage::showError(const gear::GearError& error) {
    // error.field is used as an index here, so the boxes must stand in the order of that
    // enumeration's values, and a field added there needs its box at the same place.
    NumberBox* const boxes[] = {МодульЗуба,     ЧислоЗубьев, УголПрофиля,     СмещениеПрофиля,
                                КоэфГоловки,    КоэфНожки,   КоэфСкругления, ТочекНаБоковину,
                                ЧислоЗубьев2, СмещениеПрофиля2};
    seams().showMessage(window(), error.message);
    NumberBox* box = boxes[int(error.field)];
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

// The inputs are read and the gear calculated before anything is changed, so a refused box or a
// gear error leaves the names, the graphs and the table as they were.
void GearPage::build() {
    const auto r = recipe();
    if (!r) return;
    auto made = gear::buildGear(*r);
    if (const auto* error = std::get_if<gear::GearError>(&made)) return showError(*error);
    const gear::Gear& g = std::get<gear::Gear>(made);

    // A name the page gave, or none yet, follows the wheel; one the user typed stays.
    QLineEdit* name = w.EditНазГрафФор;
    // m_givenName remembers the last name put in by the page. If the box still holds it, a wheel
    // with other inputs renames the graph; once the user has edited it, the comparison fails and
    // the edit stays.
    if (name->text() == kUntouchedName || name->text().isEmpty() || name->text() == m_givenName) {
        m_givenName = gear::wheelName(r->wheel.m, r->wheel.z);
        rooms().look->setEditText(name, m_givenName);
    }
    PointTexts texts;
    texts.Dat = nowText();
    // Read after the box may have been renamed above, so the points carry the new wheel's name.
    texts.Name_Grafika = name->text();
    texts.Opisanie = w.ПояснКГрафФор->toPlainText();
    // The inputs are kept with the graph as text, from which showGearFormula() can fill the page
    // again.
    texts.Формула = gear::formulaText(*r);
    std::vector<DocumentHistory::Replacement> parts;
    parts.push_back({GraphSlot::Formula, storedPoints(g.wheel, w.ColorComboBox2->color()), texts, 0});
    if (g.mateWheel) {
        QLineEdit* name2 = w.НазвГраф2;
        if (name2->text() == kUntouchedName || name2->text().isEmpty() || name2->text() == m_givenName2) {
            // The mate is named by the first wheel's module and its own tooth count, since meshing
            // wheels share one module.
            m_givenName2 = gear::wheelName(r->wheel.m, r->mate->z);
            rooms().look->setEditText(name2, m_givenName2);
        }
        parts.push_back({GraphSlot::Graph2, storedPoints(*g.mateWheel, w.ColorComboBox1->color()),
                         arbitraryPointTexts(w, GraphSlot::Graph2), 0});
    }
    w.Chart1->setPolesLeftOut(GraphSlot::Formula, false);
    if (g.mateWheel) w.Chart1->setPolesLeftOut(GraphSlot::Graph2, false);
    history().replaceSharedTogether(std::move(parts), DocumentHistory::Build::Gear);
    // A wheel is a drawing: round on screen, not stretched to the plot.
    w.Chart1->navigation()->showAllEqualScale();

    showTable(g);
    // Must come after the graph is replaced: showCircles() checks graph 1 against this outline at
    // once, and with the former points still there the circles would be given the failure text
    // instead of a shape.
    if (ОкружностиКолеса->isChecked()) showCircles(g, true);
    w.StatusBar1->showMessage(QStringLiteral("Построено колесо: точек %1.").arg(g.wheel.points.size() - 1));
    // Warnings do not stop a build; they are shown last, over the finished wheel.
    if (!g.warnings.isEmpty()) seams().showMessage(window(), g.warnings.join(u'\n'));
}

// Shows rounded values, while each value cell also carries the full double for copyDimensions().
void GearPage::showTable(const gear::Gear& g) {
    const auto rows = gear::tableRows(g);
    РазмерыКолеса->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const gear::Row& row = rows[std::size_t(i)];
        // The row with the symbol k holds a whole number and is shown without decimals: 3 rather
        // than 3,0000.
        const bool whole = row.symbol == QStringLiteral("k");
        QString value = whole ? QString::number(std::lround(row.value)) : russianLocale().toString(row.value, 'f', 4);
        if (row.unit == gear::Row::Millimetre) value += QStringLiteral(" мм");
        if (row.unit == gear::Row::Degree) value += QStringLiteral("°");
        auto* valueItem = new QTableWidgetItem(value);
        // The unrounded number, without its unit; copyDimensions() reads this and not the cell's
        // text.
        valueItem->setData(Qt::UserRole, row.value);
        valueItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns its items and deletes those that are replaced, so filling it again leaks
        // nothing.
        РазмерыКолеса->setItem(i, 0, new QTableWidgetItem(row.name));
        РазмерыКолеса->setItem(i, 1, new QTableWidgetItem(row.symbol));
        РазмерыКолеса->setItem(i, 2, valueItem);
    }
    // Fitted after the cells are filled, as the widths depend on their texts; the first column
    // stretches over what is left.
    РазмерыКолеса->resizeColumnToContents(1);
    РазмерыКолеса->resizeColumnToContents(2);
}

// Makes one line per row with tabs between name, symbol, number and unit, the form a spreadsheet
// pastes into separate cells.
void GearPage::copyDimensions() {
    QStringList lines;
    for (int i = 0; i < РазмерыКолеса->rowCount(); ++i) {
        const QTableWidgetItem* value = РазмерыКолеса->item(i, 2);
        const QString shown = value->text();
        // The unit is recognised by the ending showTable() gave the cell, so the endings in both
        // methods must stay alike. A cell showing "40,0000 мм" gives the number 40 and the unit
        // "мм"; a cell with neither ending gives an empty unit.
        const QString unit = shown.endsWith(QStringLiteral(" мм")) ? QStringLiteral("мм")
                           : shown.endsWith(u'°')                ? QStringLiteral("°")
                                                                 : QString();
        lines << QStringList{РазмерыКолеса->item(i, 0)->text(), РазмерыКолеса->item(i, 1)->text(),
                             fullNumber(value->data(Qt::UserRole).toDouble()), unit}
                     .join(u'\t');
    }
    if (lines.isEmpty())
        return seams().showMessage(window(), QStringLiteral("Размеров ещё нет: постройте колесо."));
    QApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
    w.StatusBar1->showMessage(QStringLiteral("Размеры колеса скопированы."));
}

// built says that graph 1 holds exactly this wheel. The circles are then tied to its outline;
// otherwise they get an empty one and do not depend on the points of graph 1.
void GearPage::showCircles(const gear::Gear& g, bool built) {
    // In the order of kCircleNames. The dimensions are diameters, hence the halves: with m = 2 and
    // z = 20, d is 40 and the first radius 20.
    const double radii[4] = {g.dims.d / 2, g.dims.db / 2, g.dims.da / 2, g.dims.df / 2};
    std::vector<QPointF> outline = built ? g.wheel.points : std::vector<QPointF>{};
    for (int i = 0; i < 4; ++i) {
        Circle& c = m_circles[std::size_t(i)];
        c.centre = QPointF();
        c.radius = radii[i];
        // Each recipe keeps its own copy of the outline, since it stays with the curve after g is
        // gone.
        auto recipe = std::make_shared<const WheelCircle>(c.centre, c.radius, outline);
        auto made = recipe->compute(document().list(GraphSlot::Formula).coordinates());
        // An id of 0 means the circle was never added. An id the document no longer knows belongs
        // to a curve removed in the meantime, so the code falls through and adds a new one;
        // otherwise the existing curve is updated in place.
        if (c.id != 0 && document().analysisCurve(c.id)) {
            if (auto* shape = std::get_if<AnalysisShape>(&made))
                history().updateAnalysisCurve(c.id, std::move(*shape), {}, recipe);
            else
                history().updateAnalysisCurve(c.id, {}, std::get<QString>(made), recipe);
            continue;
        }
        AnalysisCurve curve;
        curve.source = GraphSlot::Formula;
        curve.label = QString::fromUtf8(kCircleNames[i]);
        curve.colour = kCircleColours[i];
        curve.style = Qt::DashLine;
        curve.recipe = recipe;
        if (auto* shape = std::get_if<AnalysisShape>(&made))
            curve.shape = std::move(*shape);
        else
            curve.failure = std::get<QString>(made);
        // The id is what later finds this curve again for updating, for removal and for the DXF
        // export.
        c.id = history().addAnalysisCurve(std::move(curve));
    }
}

// Curves already gone from the document are passed over, and each entry is reset, so the next
// showCircles() adds the circles anew.
void GearPage::removeCircles() {
    for (Circle& c : m_circles) {
        if (c.id != 0 && document().analysisCurve(c.id)) history().removeAnalysisCurve(c.id);
        c = Circle{};
    }
}

void GearPage::circlesToggled() {
    if (!ОкружностиКолеса->isChecked()) return removeCircles();
    const auto r = recipe();
    // Stays empty both when a box is refused and when the gear cannot be built; in either case the
    // user has already been told.
    std::optional<gear::Gear> g;
    if (r) {
        auto made = gear::buildGear(*r);
        if (const auto* error = std::get_if<gear::GearError>(&made))
            showError(*error);
        else
            g = std::get<gear::Gear>(std::move(made));
    }
    if (!g) {
        // Unchecking the box would send toggled and enter this method again; the blocker holds the
        // signal back until the return.
        const QSignalBlocker blocker(ОкружностиКолеса);
        ОкружностиКолеса->setChecked(false);
        return;
    }
    // Over a wheel of these inputs already in graph 1 they follow it; else they stand alone.
    const auto& list = document().list(GraphSlot::Formula).coordinates();
    // The same exact comparison as in WheelCircle::compute(), so circles are tied to the outline
    // only when that check passes at this moment.
    bool same = list.size() == g->wheel.points.size();
    for (std::size_t i = 0; same && i < list.size(); ++i)
        same = list[i].Koordin_X == g->wheel.points[i].x() && list[i].Koordin_Y == g->wheel.points[i].y();
    showCircles(*g, same);
}

// Nothing on the page is touched until the text has been parsed. After that only the boxes and the
// table change; the graphs stay as they are.
bool GearPage::showGearFormula(const QString& formula) {
    const auto r = gear::parseFormulaText(formula);
    if (!r) return false;
    МодульЗуба->setValue(r->wheel.m);
    ЧислоЗубьев->setValue(r->wheel.z);
    УголПрофиля->setValue(r->wheel.alpha);
    СмещениеПрофиля->setValue(r->wheel.x);
    КоэфГоловки->setValue(r->wheel.ha);
    КоэфНожки->setValue(r->wheel.hf);
    КоэфСкругления->setValue(r->wheel.rho);
    ТочекНаБоковину->setValue(r->wheel.perFlank);
    // A change here sends toggled, so pairToggled() opens or closes the second wheel's boxes.
    // Without a mate their old values remain, unread by recipe().
    ПараЗацепления->setChecked(r->mate.has_value());
    if (r->mate) {
        ЧислоЗубьев2->setValue(r->mate->z);
        СмещениеПрофиля2->setValue(r->mate->x);
    }
    auto made = gear::buildGear(*r);
    // The table is calculated afresh from the inputs. The result tells only whether the text
    // described a gear, so it is true even if no table could be made.
    if (const auto* g = std::get_if<gear::Gear>(&made)) showTable(*g);
    return true;
}

// Gathers the graphs and analysis curves first and asks for a file name only when there is
// something to save.
void GearPage::saveDxf() {
    std::vector<DxfCurve> curves;
    for (int list = 0; list < kGraphLists; ++list) {
        const GraphSlot slot = slotInFront(w, list);
        const auto& points = document().list(slot).coordinates();
        if (points.empty()) continue;
        DxfCurve c;
        c.name = slotControls(w, slot).name->text();
        c.points.reserve(points.size());
        for (const StoredPoint& p : points)
            c.points.emplace_back(p.Koordin_X, p.Koordin_Y);
        curves.push_back(std::move(c));
    }
    std::vector<DxfCircle> circles;
    for (const AnalysisCurve& a : document().analysisCurves()) {
        // A curve without a shape, or with a failure text in its place, has nothing to draw.
        if (a.shape.x.empty() || !a.failure.isEmpty()) continue;
        // A wheel circle is recognised by its id and saved as a true circle with centre and
        // radius, not as the 721 points it is drawn with on screen; the other analysis curves go
        // in point by point.
        const auto circle = std::find_if(m_circles.begin(), m_circles.end(),
                                         [&](const Circle& c) { return c.id == a.id; });
        if (circle != m_circles.end()) {
            circles.push_back({a.label, circle->centre, circle->radius});
            continue;
        }
        DxfCurve c;
        c.name = a.label;
        // Stops at the shorter of the two coordinate lists, so neither is read past its end.
        for (std::size_t i = 0; i < a.shape.x.size() && i < a.shape.y.size(); ++i)
            c.points.emplace_back(a.shape.x[i], a.shape.y[i]);
        curves.push_back(std::move(c));
    }
    if (curves.empty() && circles.empty())
        return seams().showMessage(window(), QStringLiteral("На графике нет точек: сохранять в DXF нечего."));

    // A copy, so the DXF filter does not stay in the shared save dialog's own settings.
    FileDialogRequest request = w.SaveDialog1->request;
    request.filter = QStringLiteral("Чертёж DXF (*.dxf)");
    const QString chosen = seams().saveFileName(window(), request);
    // An empty name means the dialog was cancelled: nothing is written and nothing is said.
    if (chosen.isEmpty()) return;
    const QString name = withPictureExtension(chosen, QStringLiteral(".dxf"));
    ::saveDxf(curves, circles, name);
    seams().showMessage(window(), QStringLiteral("Файл: \"%1\" сохранён.").arg(QDir::toNativeSeparators(name)));
}
