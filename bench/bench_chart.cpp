// SPDX-License-Identifier: GPL-3.0-or-later
// The chart figures: rebuilding a series from its list, replotting a million points into an
// image, a 3D replot with a point far off the view, one drag, zoom and pan step, the memory a
// loaded point takes (in a run of its own), the bitmap export beside gnuplot, and a graph of ten million
// points loaded, drawn, zoomed and panned.
#include "BenchScene.h"
#include "db/sqlite/GraphDatabase.h"
#include "support/ScriptedSeams.h"
#include "support/WindowDriver.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>

namespace {
constexpr int kMillion = 1'000'000;
constexpr int kTenMillion = 10'000'000;
constexpr int kDragPoints = 100'000;
constexpr QSize kImage(1280, 1024);

// A window whose graph 1 holds n points, laid out at full size and painted once.
struct WindowScene {
    explicit WindowScene(int n) {
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm_Glavn>(seams);
        fillGraph1(*form, recordedPoints(n));
        showAtFullSize(*form);
        // The window clears both series when it first shows (ahead of any load of a graph):
        // the graph is drawn again after that, as a load would draw it.
        form->RedrawGrafik1();
        settle();
        ui::find<GrafikChart>(*form, "Chart1")->installEventFilter(&counter);
    }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
    PaintCounter counter;
};

// Scenes are big; each is made on first use and released by releaseChartScenes().
std::unique_ptr<WindowScene> g_million, g_drag;
WindowScene& millionScene() {
    if (!g_million) g_million = std::make_unique<WindowScene>(kMillion);
    return *g_million;
}

void BM_RedrawSeries(benchmark::State& state) {
    TForm_Glavn& form = *millionScene().form;
    for (auto _ : state)
        form.RedrawGrafik1();
    state.SetItemsProcessed(state.iterations() * kMillion);
    settle(); // the replot each redraw queued is not left for the next benchmark to pay
}

void BM_RedrawPlainVector(benchmark::State& state) {
    const PointList& list = millionScene().form->List_Grafiki_1;
    for (auto _ : state) {
        std::vector<QPointF> copy;
        copy.reserve(std::size_t(list.count()));
        for (int i = 0; i < list.count(); ++i)
            copy.emplace_back(list.at(i)->Koordin_X, list.at(i)->Koordin_Y);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kMillion);
}

// A chart of its own, not in a window, showing a million points at the size of the image.
struct ReplotScene {
    ReplotScene() {
        fillList(list, recordedPoints(kMillion));
        chart.series1()->setPoints(list);
        chart.fitAxesToData();
        replot(); // lays the chart out at the image's size
    }
    void replot() {
        QCPPainter painter(&image);
        chart.toPainter(&painter, kImage.width(), kImage.height());
    }
    GrafikChart chart;
    PointList list;
    QImage image{kImage, QImage::Format_ARGB32_Premultiplied};
};

void BM_ReplotChart(benchmark::State& state) {
    ReplotScene s;
    for (auto _ : state)
        s.replot();
}

void BM_ReplotDrawPolyline(benchmark::State& state) {
    // The same points as the chart's replot, already in its pixels.
    ReplotScene s;
    std::vector<QPointF> pixels;
    pixels.reserve(std::size_t(s.list.count()));
    for (int i = 0; i < s.list.count(); ++i)
        pixels.push_back(s.chart.series1()->valueToPixel(s.list.at(i)->Koordin_X, s.list.at(i)->Koordin_Y));
    for (auto _ : state) {
        s.image.fill(Qt::white);
        QPainter painter(&s.image);
        painter.setPen(QColor(0xDC, 0x14, 0x3C));
        painter.drawPolyline(pixels.data(), int(pixels.size()));
    }
}

// A 3D chart of a wave of 400 points with 4 px lines, its axes fixed on the wave; point 200 lies
// inside the view or, as after a drag far out, a million axis heights above it.
struct FarPointScene {
    explicit FarPointScene(bool far) {
        std::vector<QPointF> wave;
        for (int i = 0; i < 400; ++i)
            wave.emplace_back(i * 0.025, std::sin(i * 0.05));
        wave[200].setY(far ? 1e6 * 3.0 : 1.4);
        fillList(list, wave);
        chart.setView3D(true);
        chart.series1()->setLineWidth(4);
        chart.series1()->setPoints(list);
        chart.xAxis->setRange(0, 10);
        chart.yAxis->setRange(-1.5, 1.5);
        replot();
    }
    void replot() {
        QCPPainter painter(&image);
        chart.toPainter(&painter, kImage.width(), kImage.height());
    }
    GrafikChart chart;
    PointList list;
    QImage image{kImage, QImage::Format_ARGB32_Premultiplied};
};

void BM_Replot3DFarPoint(benchmark::State& state) {
    FarPointScene s(true);
    for (auto _ : state)
        s.replot();
}

void BM_Replot3DNearPoint(benchmark::State& state) {
    FarPointScene s(false);
    for (auto _ : state)
        s.replot();
}

WindowScene& dragScene() {
    if (!g_drag) {
        g_drag = std::make_unique<WindowScene>(kDragPoints);
        g_drag->form->Chart1ClickSeries(ui::find<GrafikChart>(*g_drag->form, "Chart1")->series1(), kDragPoints / 2);
    }
    return *g_drag;
}

void BM_DragStep(benchmark::State& state) {
    WindowScene& s = dragScene();
    const QPointF a(300, 300), b(320, 280);
    settle();
    const int before = s.counter.paints;
    int i = 0;
    for (auto _ : state) {
        s.form->Chart1MouseMove(++i % 2 ? a : b);
        settle();
    }
    if (s.counter.paints - before < state.iterations())
        state.SkipWithError("the chart was not repainted every step");
}

void BM_DragFullRedraw(benchmark::State& state) {
    WindowScene& s = dragScene();
    settle();
    const int before = s.counter.paints;
    for (auto _ : state) {
        s.form->RedrawGrafik1();
        settle();
    }
    if (s.counter.paints - before < state.iterations())
        state.SkipWithError("the chart was not repainted every step");
}

// Heap in use: small blocks plus the big ones glibc maps by themselves.
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A window connected to a database that holds one graph of n points.
struct LoadScene {
    explicit LoadScene(int n = kMillion) : n(n) {
        QDir::setCurrent(dir.path());
        {
            GraphDatabase db(QStringLiteral("bench fill"));
            db.open(QDir(dir.path()).filePath(GraphDatabase::fileName()), true);
            MasterRow row;
            row.Name_Grafika = QStringLiteral("Запись");
            row.НомерГрафика = 1;
            std::vector<StoredPoint> points;
            points.reserve(std::size_t(n));
            for (const QPointF& p : recordedPoints(n))
                points.push_back({p.x(), p.y(), qint32(0xFFDC143Cu)});
            db.saveGraph(row, points);
        }
        form = std::make_unique<TForm_Glavn>(seams);
        form->СоединитьClick();
        showAtFullSize(*form);
        ui::find<GrafikChart>(*form, "Chart1")->installEventFilter(&counter);
    }
    void load() {
        const QSignalBlocker blocker(ui::find<QComboBox>(*form, "ComboBoxГр1"));
        ui::choose(*form, "ComboBoxГр1", 0);
        form->ComboBoxГр1Change();
        settle();
    }
    int n;
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
    PaintCounter counter;
};
std::unique_ptr<LoadScene> g_load;

void measureMemoryPerLoadedPoint(benchmark::State& state) {
    if (!g_load) g_load = std::make_unique<LoadScene>();
    for (auto _ : state) {
        state.PauseTiming();
        g_load->form->SpeedButton4Click(); // clear graph 1
        settle();
        malloc_trim(0);
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        g_load->load();
        state.PauseTiming();
        if (g_load->form->List_Grafiki_1.count() != kMillion) state.SkipWithError("the graph did not load");
        state.counters["bytes_per_point"] = double(heapInUse() - before) / kMillion;
        state.ResumeTiming();
    }
}

// What a load adds to the heap depends on what the allocator kept from the scenes run ahead of it, so
// the figure comes from a fresh run of this program measuring nothing else.
constexpr char kAloneVariable[] = "GRAFIKI_BENCH_MEMORY_ALONE";

void BM_MemoryPerLoadedPoint(benchmark::State& state) {
    if (qEnvironmentVariableIsSet(kAloneVariable)) return measureMemoryPerLoadedPoint(state);
    QTemporaryDir dir;
    const QString json = QDir(dir.path()).filePath(QStringLiteral("memory.json"));
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kAloneVariable), QStringLiteral("1"));
        p.setProcessEnvironment(environment);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--benchmark_filter=^BM_MemoryPerLoadedPoint(/|$)"),
                 QStringLiteral("--benchmark_out=") + json, QStringLiteral("--benchmark_out_format=json")});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return state.SkipWithError("the run measuring memory alone failed");
        QFile file(json);
        const QJsonArray runs =
            file.open(QIODevice::ReadOnly)
                ? QJsonDocument::fromJson(file.readAll())[QStringLiteral("benchmarks")].toArray()
                : QJsonArray();
        const QJsonObject run = runs.isEmpty() ? QJsonObject() : runs.first().toObject();
        if (run[QStringLiteral("error_occurred")].toBool()) {
            const std::string message = run[QStringLiteral("error_message")].toString().toStdString();
            return state.SkipWithError(message.c_str());
        }
        if (!run.contains(QStringLiteral("bytes_per_point")))
            return state.SkipWithError("the run measuring memory alone gave no figure");
        state.counters["bytes_per_point"] = run[QStringLiteral("bytes_per_point")].toDouble();
    }
}

void BM_ExportBitmap(benchmark::State& state) {
    if (!g_load) g_load = std::make_unique<LoadScene>();
    LoadScene& s = *g_load;
    if (s.form->List_Grafiki_1.count() != kMillion) s.load();
    const QString file = QDir(s.dir.path()).filePath(QStringLiteral("chart.bmp"));
    for (auto _ : state) {
        s.seams->saveFiles << file;
        s.form->СохрВBMPClick();
    }
    if (!QFile::exists(file) || !s.seams->errors.isEmpty()) state.SkipWithError("no bitmap was written");
}

void BM_ExportGnuplot(benchmark::State& state) {
    const QString gnuplot = QStandardPaths::findExecutable(QStringLiteral("gnuplot"));
    if (gnuplot.isEmpty()) return state.SkipWithError("gnuplot is not installed");
    if (!g_load) g_load = std::make_unique<LoadScene>();
    LoadScene& s = *g_load;
    const QSize size = ui::find<GrafikChart>(*s.form, "Chart1")->size();
    // The points as raw doubles, which is gnuplot's fastest way in; its png terminal (libgd) is
    // much faster than pngcairo on a million points.
    const QString data = QDir(s.dir.path()).filePath(QStringLiteral("points.bin"));
    {
        QFile f(data);
        if (!f.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the data file");
        for (const QPointF& p : recordedPoints(kMillion)) {
            const double xy[2] = {p.x(), p.y()};
            f.write(reinterpret_cast<const char*>(xy), sizeof xy);
        }
    }
    const QString script = QStringLiteral("set terminal png size %1,%2\n"
                                          "set output '%3'\n"
                                          "set title 'График'\n"
                                          "plot '%4' binary format='%double%double' using 1:2 with "
                                          "linespoints pt 7 ps 0.4 lc rgb '#DC143C' notitle\n")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(QDir(s.dir.path()).filePath(QStringLiteral("gnuplot.png")), data);
    for (auto _ : state) {
        QProcess p;
        p.start(gnuplot, {});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(600'000) || p.exitCode() != 0) {
            state.SkipWithError(("gnuplot failed: " + p.readAllStandardError().toStdString()).c_str());
            break;
        }
    }
}
// The centre of the plot of a window's chart.
QPoint plotCentre(const TForm_Glavn& form) {
    return ui::find<GrafikChart>(form, "Chart1")->axisRect()->rect().center();
}

// Back to the fitted view, painted, so each figure starts where the user starts.
void showAll(TForm_Glavn& form) {
    form.ПоказатьВсёClick();
    settle();
}

void wheel(GrafikChart* chart, QPoint at, int delta) {
    QWheelEvent e(QPointF(at), QPointF(chart->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart, &e);
}

void mouse(GrafikChart* chart, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(chart->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &e);
}

// One wheel step in and one out, about the centre of the plot, each painted.
template <class Scene> void zoomSteps(benchmark::State& state, Scene& s) {
    showAll(*s.form);
    GrafikChart* chart = ui::find<GrafikChart>(*s.form, "Chart1");
    const QPoint at = plotCentre(*s.form);
    const int before = s.counter.paints;
    int i = 0;
    for (auto _ : state) {
        wheel(chart, at, ++i % 2 ? 120 : -120);
        settle();
    }
    if (s.counter.paints - before < state.iterations())
        state.SkipWithError("the chart was not repainted every step");
    if (ui::find<GrafikChart>(*s.form, "Chart1")->navigation()->fitsData()) state.SkipWithError("the wheel did not zoom");
    showAll(*s.form);
}

// A drag with the middle button, 20 pixels one way and back, each step painted.
template <class Scene> void panSteps(benchmark::State& state, Scene& s) {
    showAll(*s.form);
    GrafikChart* chart = ui::find<GrafikChart>(*s.form, "Chart1");
    const QPoint at = plotCentre(*s.form);
    mouse(chart, QEvent::MouseButtonPress, Qt::MiddleButton, at);
    const int before = s.counter.paints;
    int i = 0;
    for (auto _ : state) {
        mouse(chart, QEvent::MouseMove, Qt::MiddleButton, at + (++i % 2 ? QPoint(20, -10) : QPoint(0, 0)));
        settle();
    }
    mouse(chart, QEvent::MouseButtonRelease, Qt::MiddleButton, at);
    if (s.counter.paints - before < state.iterations())
        state.SkipWithError("the chart was not repainted every step");
    if (ui::find<GrafikChart>(*s.form, "Chart1")->navigation()->fitsData()) state.SkipWithError("the drag did not pan");
    showAll(*s.form);
}

template <class Scene> void fullRedraws(benchmark::State& state, Scene& s) {
    showAll(*s.form);
    const int before = s.counter.paints;
    for (auto _ : state) {
        s.form->RedrawGrafik1();
        settle();
    }
    if (s.counter.paints - before < state.iterations())
        state.SkipWithError("the chart was not repainted every step");
}

void BM_FullRedrawMillion(benchmark::State& state) {
    fullRedraws(state, millionScene());
}

void BM_ZoomStepMillion(benchmark::State& state) {
    zoomSteps(state, millionScene());
}

void BM_PanStepMillion(benchmark::State& state) {
    panSteps(state, millionScene());
}

void BM_DragStepMillion(benchmark::State& state) {
    WindowScene& s = millionScene();
    showAll(*s.form);
    s.form->Chart1ClickSeries(ui::find<GrafikChart>(*s.form, "Chart1")->series1(), kMillion / 2);
    const QPointF a(300, 300), b(320, 280);
    settle();
    const int before = s.counter.paints;
    int i = 0;
    for (auto _ : state) {
        s.form->Chart1MouseMove(++i % 2 ? a : b);
        settle();
    }
    s.form->Chart1MouseUp();
    if (s.counter.paints - before < state.iterations())
        state.SkipWithError("the chart was not repainted every step");
}

// Ten million points: loaded from the database and painted, then redrawn, zoomed and panned.
std::unique_ptr<LoadScene> g_tenMillion;

void BM_LoadTenMillion(benchmark::State& state) {
    if (!g_tenMillion) g_tenMillion = std::make_unique<LoadScene>(kTenMillion);
    for (auto _ : state) {
        state.PauseTiming();
        g_tenMillion->form->SpeedButton4Click(); // clear graph 1
        settle();
        malloc_trim(0);
        state.ResumeTiming();
        g_tenMillion->load();
    }
    if (g_tenMillion->form->List_Grafiki_1.count() != kTenMillion)
        state.SkipWithError("the graph did not load");
}

LoadScene* tenMillionScene(benchmark::State& state) {
    if (!g_tenMillion || g_tenMillion->form->List_Grafiki_1.count() != kTenMillion) {
        state.SkipWithError("needs BM_LoadTenMillion first");
        return nullptr;
    }
    return g_tenMillion.get();
}

void BM_RedrawTenMillion(benchmark::State& state) {
    if (LoadScene* s = tenMillionScene(state)) fullRedraws(state, *s);
}

void BM_ZoomStepTenMillion(benchmark::State& state) {
    if (LoadScene* s = tenMillionScene(state)) zoomSteps(state, *s);
}

void BM_PanStepTenMillion(benchmark::State& state) {
    if (LoadScene* s = tenMillionScene(state)) panSteps(state, *s);
}
} // namespace

void releaseChartScenes() {
    g_million.reset();
    g_drag.reset();
    g_load.reset();
    g_tenMillion.reset();
}

BENCHMARK(BM_RedrawSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPlainVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotDrawPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replot3DFarPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replot3DNearPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStepMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStepMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerLoadedPoint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportGnuplot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTenMillion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RedrawTenMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStepTenMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStepTenMillion)->Unit(benchmark::kMillisecond);
