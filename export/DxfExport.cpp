// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/DxfExport.h"

#include "base/CommitWhole.h"
#include "base/GrafikiError.h"

#include <dl_dxf.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Turns named curves and circles into DXF bytes with dxflib and saves them to a file. saveDxf
// opens the target and gets the bytes from dxfDrawing, which builds the drawing in a temporary
// file and reads it back. Curve and circle names go through dxfLayerNames as one list, curves
// first, and that order is how an entity later finds its layer. Section order matters: header,
// tables, blocks, entities, objects. File failures detected here leave as an exception through
// failedToSave.
[[noreturn]] void failedToSave(const QString& fileName) {
    throw GrafikiError(QStringLiteral("Не удалось сохранить файл \"%1\": папка не существует, недоступна для "
                                      "записи или диск переполнен.")
                           .arg(QDir::toNativeSeparators(fileName)));
}

// Windows-1251 for what the layer names hold: ASCII, the Russian alphabet, Ё and №; 0 for a
// character it lacks.
char cp1251(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return char(u);
    // А to я are 64 consecutive code points that land on 0xC0 to 0xFF in the same order: Ж,
    // U+0416, gives 0xC0 + 6 = 0xC6. Ё and ё lie outside that run in both tables, hence their own
    // lines.
    if (u >= 0x0410 && u <= 0x044F) return char(0xC0 + (u - 0x0410));
    if (u == 0x0401) return char(0xA8);
    if (u == 0x0451) return char(0xB8);
    if (u == 0x2116) return char(0xB9);
    return 0;
}

// Tests one UTF-16 unit, so a character stored as a surrogate pair is refused twice and becomes
// two underscores.
bool refusedInLayer(QChar c) {
    static const QString refused = QStringLiteral("<>/\\\":;?*|,=`");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c) || cp1251(c) == 0;
}

// Gives one byte per UTF-16 unit. Names from dxfLayerNames have already lost whatever cp1251
// cannot map, so for them the "_" fallback does not come into play.
std::string encoded(const QString& text) {
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (QChar c : text) {
        const char b = cp1251(c);
        out.push_back(b ? b : '_');
    }
    return out;
}

// When closed is set, the repeated last point is already gone from points.
struct Run {
    std::vector<QPointF> points;
    bool closed = false;
};

// A curve's runs between its breaks; points that are not finite are no part of the drawing.
std::vector<Run> runsOf(const std::vector<QPointF>& points) {
    // Starting with one empty run keeps back() valid from the first point on.
    std::vector<Run> runs(1);
    for (const QPointF& p : points) {
        if (std::isnan(p.y())) {
            // A new run opens only after a non-empty one, so leading or repeated breaks leave no
            // empty runs behind.
            if (!runs.back().points.empty()) runs.emplace_back();
            continue;
        }
        // Unlike a break, a point dropped here does not split the run: its neighbours end up
        // joined.
        if (std::isfinite(p.x()) && std::isfinite(p.y())) runs.back().points.push_back(p);
    }
    // Only the last run can be empty, after a trailing break or when no point was usable.
    if (runs.back().points.empty()) runs.pop_back();
    for (Run& r : runs)
        if (r.points.size() > 2 && r.points.front().x() == r.points.back().x() &&
            r.points.front().y() == r.points.back().y()) {
            r.points.pop_back();
            r.closed = true;
        }
    return runs;
}

} // namespace

QStringList dxfLayerNames(const QStringList& names) {
    QStringList out;
    QSet<QString> taken;
    for (const QString& name : names) {
        // Runs before the replacement, so tabs and line breaks inside a name turn into single
        // spaces, not "_".
        QString clean = name.simplified();
        for (QChar& c : clean)
            if (refusedInLayer(c)) c = u'_';
        if (clean.isEmpty()) clean = QStringLiteral("График");
        QString unique = clean;
        // Compares cleaned names, suffix included: "A", "a", "A_2" give "A", "a_2", "A_2_2". There
        // is one result per input in the same order, which dxfDrawing relies on for indexing.
        for (int n = 2; taken.contains(unique.toUpper()); ++n)
            unique = QStringLiteral("%1_%2").arg(clean).arg(n);
        taken.insert(unique.toUpper());
        out << unique;
    }
    return out;
}

QByteArray dxfDrawing(const std::vector<DxfCurve>& curves, const std::vector<DxfCircle>& circles) {
    QStringList names;
    for (const DxfCurve& c : curves)
        names << c.name;
    for (const DxfCircle& c : circles)
        names << c.name;
    const QStringList layers = dxfLayerNames(names);

    // dxflib writes to a file by its name only.
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/grafiki-XXXXXX.dxf"));
    if (!scratch.open()) failedToSave(scratch.fileTemplate());
    const QByteArray path = QFile::encodeName(scratch.fileName());
    {
        // The inner scope destroys the writer before the file is read back.
        DL_Dxf dxf;
        const std::unique_ptr<DL_WriterA> dw(dxf.out(path.constData(), DL_Codes::AC1015));
        if (!dw) failedToSave(scratch.fileName());
        dxf.writeHeader(*dw);
        // writeHeader leaves the header section open, so these variables belong to it until
        // sectionEnd. The code page must agree with the bytes encoded() produces.
        dw->dxfString(9, "$DWGCODEPAGE");
        dw->dxfString(3, "ANSI_1251");
        dw->dxfString(9, "$INSUNITS");
        // In DXF, 4 means millimetres here, and 1 below selects metric measurement.
        dw->dxfInt(70, 4);
        dw->dxfString(9, "$MEASUREMENT");
        dw->dxfInt(70, 1);
        dw->sectionEnd();

        dw->sectionTables();
        dxf.writeVPort(*dw);
        dw->tableLinetypes(3);
        dxf.writeLinetype(*dw, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
        dxf.writeLinetype(*dw, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
        dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
        dw->tableEnd();
        // The extra one is layer "0", written ahead of the named layers.
        dw->tableLayers(int(layers.size()) + 1);
        dxf.writeLayer(*dw, DL_LayerData("0", 0), DL_Attributes("", DL_Codes::black, 100, "CONTINUOUS", 1.0));
        // Colours cycle through 1 to 6, so the seventh layer (i = 6) gets colour 1 again.
        for (int i = 0; i < layers.size(); ++i)
            dxf.writeLayer(*dw, DL_LayerData(encoded(layers[i]), 0),
                           DL_Attributes("", 1 + i % 6, 100, "CONTINUOUS", 1.0));
        dw->tableEnd();
        dw->tableStyle(1);
        dxf.writeStyle(*dw, DL_StyleData("standard", 0, 2.5, 1.0, 0.0, 0, 2.5, "txt", ""));
        dw->tableEnd();
        dxf.writeView(*dw);
        dxf.writeUcs(*dw);
        dw->tableAppid(1);
        dxf.writeAppid(*dw, "ACAD");
        dw->tableEnd();
        dxf.writeDimStyle(*dw, 1, 1, 1, 1, 1);
        dxf.writeBlockRecord(*dw);
        dw->tableEnd();
        dw->sectionEnd();

        dw->sectionBlocks();
        dxf.writeBlock(*dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, "*Model_Space");
        dxf.writeBlock(*dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, "*Paper_Space");
        dxf.writeBlock(*dw, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, "*Paper_Space0");
        dw->sectionEnd();

        dw->sectionEntities();
        for (std::size_t i = 0; i < curves.size(); ++i) {
            // Colour 256 and width -1 mean "by layer", so entities follow their layer's settings.
            const DL_Attributes onLayer(encoded(layers[int(i)]), 256, -1, "BYLAYER", 1.0);
            for (const Run& run : runsOf(curves[i].points)) {
                // A lone point between breaks cannot form a polyline, so it is written as a point
                // entity.
                if (run.points.size() == 1) {
                    dxf.writePoint(*dw, DL_PointData(run.points[0].x(), run.points[0].y(), 0), onLayer);
                    continue;
                }
                // The vertex count is declared up front and must equal the number of writeVertex
                // calls that follow.
                dxf.writePolyline(*dw, DL_PolylineData(int(run.points.size()), 0, 0, run.closed ? 1 : 0),
                                  onLayer);
                for (const QPointF& p : run.points)
                    dxf.writeVertex(*dw, DL_VertexData(p.x(), p.y(), 0, 0));
                dxf.writePolylineEnd(*dw);
            }
        }
        for (std::size_t i = 0; i < circles.size(); ++i) {
            const DxfCircle& c = circles[i];
            // Circle layers come after all curve layers: with 3 curves, circle 0 uses layers[3].
            const DL_Attributes onLayer(encoded(layers[int(curves.size() + i)]), 256, -1, "BYLAYER", 1.0);
            dxf.writeCircle(*dw, DL_CircleData(c.centre.x(), c.centre.y(), 0, c.radius), onLayer);
        }
        dw->sectionEnd();
        dxf.writeObjects(*dw);
        dxf.writeObjectsEnd(*dw);
        dw->dxfEOF();
        dw->close();
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly)) failedToSave(scratch.fileName());
    return written.readAll();
}

void saveDxf(const std::vector<DxfCurve>& curves, const std::vector<DxfCircle>& circles, const QString& fileName) {
    // Opened ahead of making the drawing: a target that cannot be written is told at once.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) failedToSave(fileName);
    const QByteArray bytes = dxfDrawing(curves, circles);
    // The checks run in order, so the commit is reached only once every byte was accepted. An
    // exception from dxfDrawing also leaves without a commit, and QSaveFile then discards its
    // temporary data.
    if (bytes.isEmpty() || file.write(bytes) != bytes.size() || !commitWhole(file)) failedToSave(fileName);
}
