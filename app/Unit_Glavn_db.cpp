#include "app/Unit_Glavn.h"

#include "generators/GrafikiError.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace {
const QString kNotSelected = QStringLiteral("Вы не выбрали график из списка!");
const QString kDeleteQuestion = QStringLiteral("Удалить график из базы?");
const QString kDeleted = QStringLiteral("График удалён!");
const QString kSaved = QStringLiteral("Сохранено!");
// The group box keeps its designed width whatever width the panel is given.
constexpr float kУпрГрафWidth = 561.0f;

qint64 selectedId(const QComboBox* list) {
    return list->currentIndex() < 0 ? 0 : list->currentData().toLongLong();
}
} // namespace

QComboBox* TForm_Glavn::nameList(int kind) const {
    switch (kind) {
    case 1:
        return ComboBoxГр1;
    case 2:
        return ComboBoxГр2;
    default:
        return ComboBoxГрафФормул;
    }
}

void TForm_Glavn::СоединитьClick() {
    const QString path = QDir(App_Dir).filePath(GraphDatabase::fileName());
    if (m_database.isOpen() && m_database.fileReplaced()) m_database.close();
    if (!m_database.isOpen()) {
        // The menu item checks itself when chosen; it shows the mark only once connected.
        Соединить->setChecked(false);
        const bool missing = !QFileInfo::exists(path);
        if (missing &&
            !seams().askYesNo(
                this, QStringLiteral("Файл базы данных DB_Grafiki.mdb не найден. Создать новую базу?")))
            throw GrafikiError(QStringLiteral("Не удалось открыть базу данных: файл %1 не найден.")
                                   .arg(QDir::toNativeSeparators(path)));
        m_database.open(path, missing);
    }

    Соединить->setText(QStringLiteral("Соединено"));
    Соединить->setChecked(true);
    Закладки->setVisible(true);
    Chart1->setVisible(true);
    setChartWidth(static_cast<float>(static_cast<double>(seams().screenWidth(this)) -
                                     static_cast<double>(kУпрГрафWidth)));
    seams().showMessage(this, QStringLiteral("Соединение установлено."));
    for (int kind = 1; kind <= GraphDatabase::kKinds; ++kind)
        FillNameList(kind);
    MenuItem_Save->setEnabled(true);
    MenuItem_Save->menuAction()->setEnabled(true);
}

void TForm_Glavn::FillNameList(int n) {
    // Read first: a failed read leaves the list as it was.
    const QList<NameEntry> entries = m_database.names(n);
    QComboBox* list = nameList(n);
    // Filling is not a choice of the user and starts no load.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const NameEntry& e : entries)
        list->addItem(e.name, QVariant::fromValue(e.ID));
    list->setCurrentIndex(-1);
}

void TForm_Glavn::saveGraph(int kind) {
    const PointList& source = kind == 2 ? List_Grafiki_2 : List_Grafiki_1;
    if (source.isEmpty()) return seams().showMessage(this, QStringLiteral("График пуст: сохранять нечего."));

    const TPointG* first = source.at(0);
    MasterRow row;
    row.Opisanie = first->Opisanie;
    row.Dat = first->Dat;
    row.Name_Grafika = first->Name_Grafika;
    if (kind == 3) {
        row.Formula = first->Формула;
    } else {
        row.Название_X = ОсьХ->text();
        row.Название_Y = ОсьY->text();
    }
    row.НомерГрафика = kind;
    std::vector<StoredPoint> points;
    points.reserve(static_cast<std::size_t>(source.count()));
    for (int i = 0; i < source.count(); ++i) {
        const TPointG* p = source.at(i);
        points.push_back({p->Koordin_X, p->Koordin_Y, p->Cvet});
    }
    m_database.saveGraph(row, points);

    if (kind == 3) {
        FillNameList(kind);
        seams().showMessage(this, kSaved);
    } else {
        seams().showMessage(this, kSaved);
        FillNameList(kind);
    }
}

void TForm_Glavn::MenuItem_save_1_v_bdClick() {
    saveGraph(1);
}

void TForm_Glavn::MenuItem_save_2_v_bdClick() {
    saveGraph(2);
}

void TForm_Glavn::MenuItem_save_formula_v_bdClick() {
    saveGraph(3);
}

void TForm_Glavn::loadGraph(int kind) {
    QComboBox* list = nameList(kind);
    const bool chosen = list->currentIndex() >= 0;
    MasterRow row;
    bool found = false;
    std::vector<StoredPoint> points;
    // Everything is read before the window changes, so a failed read leaves it as it was.
    if (chosen) {
        found = m_database.master(selectedId(list), &row);
        if (found) points = m_database.loadPoints(kind, row.ID);
    }

    PointList& target = kind == 2 ? List_Grafiki_2 : List_Grafiki_1;
    target.clear();
    if (kind == 3) List_Grafiki_2.clear();
    Chart1->setTitleLines({});
    Chart1->setFootLines({});
    if (kind == 2) {
        RedrawGrafik2();
    } else {
        RedrawGrafik1();
        if (kind == 3) RedrawGrafik2();
    }
    Selected_Point = nullptr;
    if (!chosen) return;
    if (!found) {
        // Deleted by another program since the list was filled.
        FillNameList(kind);
        return seams().showMessage(this, QStringLiteral("Этого графика уже нет в базе данных."));
    }

    Chart1->setTitleLines({row.Name_Grafika + QStringLiteral(" от ") + row.Dat});
    Chart1->setFootLines({row.Opisanie});
    QPlainTextEdit* memo = kind == 3 ? ПояснКГрафФор : ПояснениеГраф1;
    setEditText(kind == 3 ? EditНазГрафФор : НазвГраф1, row.Name_Grafika);
    {
        // The memo's own change handling waits for the user; a line added here does not run it.
        const QSignalBlocker blocker(memo);
        memo->appendPlainText(row.Opisanie);
    }
    if (kind != 3) {
        setEditText(ОсьХ, row.Название_X);
        setEditText(ОсьY, row.Название_Y);
    }
    target.reserve(static_cast<int>(points.size()));
    for (const StoredPoint& p : points) {
        auto point = std::make_unique<TPointG>();
        point->Koordin_X = p.Koordin_X;
        point->Koordin_Y = p.Koordin_Y;
        point->Cvet = p.Cvet;
        target.append(std::move(point));
    }
    if (kind == 2)
        RedrawGrafik2();
    else
        RedrawGrafik1();
    m_loadedGraphs.at(std::size_t(kind - 1)) = {true, std::move(row), std::move(points)};
}

void TForm_Glavn::ComboBoxГр1Change() {
    loadGraph(1);
}

void TForm_Glavn::ComboBoxГр2Change() {
    loadGraph(2);
}

void TForm_Glavn::ComboBoxГрафФормулChange() {
    loadGraph(3);
}

void TForm_Glavn::deleteSelectedGraph(QComboBox* list, int clearedGraph,
                                      std::initializer_list<int> refreshedKinds) {
    if (list->currentIndex() < 0) return seams().showMessage(this, kNotSelected);
    if (!seams().askYesNo(this, kDeleteQuestion)) return;
    const qint64 id = selectedId(list);
    m_database.deleteGraph(id);
    for (LoadedGraph& kept : m_loadedGraphs)
        if (kept.loaded && kept.master.ID == id) kept = LoadedGraph{};

    (clearedGraph == 2 ? List_Grafiki_2 : List_Grafiki_1).clear();
    Chart1->setTitleLines({});
    Chart1->setFootLines({});
    if (clearedGraph == 2)
        RedrawGrafik2();
    else
        RedrawGrafik1();
    Selected_Point = nullptr;
    for (int kind : refreshedKinds)
        FillNameList(kind);
    seams().showMessage(this, kDeleted);
    for (int kind : refreshedKinds)
        nameList(kind)->update();
}

void TForm_Glavn::SpeedButton13Click() {
    deleteSelectedGraph(ComboBoxГр2, 2, {1, 2});
}

void TForm_Glavn::SpeedButton7Гр1Click() {
    deleteSelectedGraph(ComboBoxГр1, 1, {1, 2});
}

void TForm_Glavn::SpeedButton7Click() {
    deleteSelectedGraph(ComboBoxГрафФормул, 1, {3});
}

void TForm_Glavn::connectDatabaseHandlers() {
    bind(Соединить, &QAction::triggered, &TForm_Glavn::СоединитьClick);
    bind(MenuItem_save_1_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_1_v_bdClick);
    bind(MenuItem_save_2_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_2_v_bdClick);
    bind(MenuItem_save_formula_v_bd, &QAction::triggered, &TForm_Glavn::MenuItem_save_formula_v_bdClick);
    bind(ComboBoxГр1, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГр1Change);
    bind(ComboBoxГр2, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГр2Change);
    bind(ComboBoxГрафФормул, &QComboBox::currentIndexChanged, &TForm_Glavn::ComboBoxГрафФормулChange);
    bind(SpeedButton7, &QToolButton::clicked, &TForm_Glavn::SpeedButton7Гр1Click);
    bind(SpeedButton13, &QToolButton::clicked, &TForm_Glavn::SpeedButton13Click);
    bind(SpeedButton14, &QToolButton::clicked, &TForm_Glavn::SpeedButton7Click);
}
