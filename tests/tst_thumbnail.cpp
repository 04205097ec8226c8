// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnails of the graph library, drawn without a window.
#include "export/Thumbnail.h"
#include "model/CurveBreak.h"

#include <QtTest>

#include <vector>

namespace {
const QSize kSize(160, 112);
// Colours are signed 32-bit ARGB, as StoredPoint takes them; the cast is needed because an opaque
// alpha of 0xFF sets the sign bit.
constexpr qint32 kRed = qint32(0xFFE00000u), kBlue = qint32(0xFF0000E0u);

std::vector<StoredPoint> line(std::initializer_list<std::pair<double, double>> xy, qint32 colour = kRed) {
    std::vector<StoredPoint> out;
    for (auto [x, y] : xy)
        out.push_back({x, y, colour});
    return out;
}

// Counts the pixels of the area that differ from the background. QRect's bottom() and right()
// belong to the rectangle, hence <=; the area must lie within the image.
int inkIn(const QImage& image, QRect area) {
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixel(x, y) != thumbnailBackground();
    return ink;
}

// Leaves out the one-pixel frame on each side, which would otherwise count as ink.
QRect inside(const QImage& image) {
    return image.rect().adjusted(1, 1, -1, -1);
}

// Each channel may be off by up to 59, so slightly blended pixels still match, while kRed and
// kBlue, 224 apart in two channels, cannot be taken for each other.
bool hasColourNear(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                std::abs(qBlue(p) - qBlue(colour)) < 60)
                return true;
        }
    return false;
}
} // namespace

class TestThumbnail : public QObject {
    Q_OBJECT

private slots:
    void blankWhenNothingToDraw_data() {
        QTest::addColumn<QList<double>>("ys");
        QTest::newRow("no points") << QList<double>{};
        QTest::newRow("only breaks") << QList<double>{kBreakY, kBreakY};
        QTest::newRow("infinite") << QList<double>{std::numeric_limits<double>::infinity()};
    }
    void blankWhenNothingToDraw() {
        QFETCH(QList<double>, ys);
        std::vector<StoredPoint> points;
        for (int i = 0; i < ys.size(); ++i)
            points.push_back({double(i), ys[i], kRed});
        const QImage image = drawThumbnail(points, kSize);
        QCOMPARE(image.size(), kSize);
        QCOMPARE(image.pixel(0, 0), thumbnailFrame());
        QCOMPARE(image.pixel(kSize.width() - 1, kSize.height() - 1), thumbnailFrame());
        QCOMPARE(inkIn(image, inside(image)), 0);
    }

    void singlePointInTheMiddle() {
        const QImage image = drawThumbnail(line({{5, 7}}), kSize);
        const QPoint centre = image.rect().center();
        QVERIFY(inkIn(image, QRect(centre - QPoint(2, 2), QSize(5, 5))) > 0);
        // All the ink lies in the 5 by 5 square about the centre, so the single point brings no
        // line or stray mark with it.
        QCOMPARE(inkIn(image, inside(image)), inkIn(image, QRect(centre - QPoint(2, 2), QSize(5, 5))));
    }

    void aBreakStopsTheLine_data() {
        QTest::addColumn<double>("middleY");
        QTest::addColumn<bool>("joined");
        QTest::newRow("break") << kBreakY << false;
        QTest::newRow("no break") << 0.5 << true;
    }
    void aBreakStopsTheLine() {
        QFETCH(double, middleY);
        QFETCH(bool, joined);
        // With x running from 0 to 4, x = 2 falls in the middle. In the break row that leaves two
        // separate segments, 0 to 1 and 3 to 4.
        const QImage image = drawThumbnail(line({{0, 0}, {1, 1}, {2, middleY}, {3, 0}, {4, 1}}), kSize);
        // Where x = 2 lands, the line runs only when nothing breaks it.
        const int column = image.width() / 2;
        // For a width of 160 this looks at columns 79 to 81, over all rows but the frame's.
        QCOMPARE(inkIn(image, QRect(column - 1, 1, 3, image.height() - 2)) > 0, joined);
        // The first segment must be there in both rows, or an empty picture would pass as a broken
        // line.
        QVERIFY(inkIn(image, QRect(1, 1, column / 2, image.height() - 2)) > 0);
    }

    void drawnInThePointsColours() {
        std::vector<StoredPoint> points = line({{0, 0}, {1, 1}, {2, 0}});
        for (const StoredPoint& p : line({{3, 1}, {4, 0}, {5, 1}}, kBlue))
            points.push_back(p);
        const QImage image = drawThumbnail(points, kSize);
        // The left part is columns 0 to 55 and the right part 104 to 159. The 48 between them hold
        // the change from red to blue and are not checked.
        QVERIFY(hasColourNear(image.copy(0, 0, image.width() / 2 - 24, image.height()), QColor(kRed).rgb()));
        QVERIFY(
            !hasColourNear(image.copy(0, 0, image.width() / 2 - 24, image.height()), QColor(kBlue).rgb()));
        QVERIFY(hasColourNear(image.copy(image.width() / 2 + 24, 0, image.width() / 2 - 24, image.height()),
                              QColor(kBlue).rgb()));
    }

    // A million points share 150 columns; the one spike among them still reaches the top.
    void denseCurveKeepsItsExtremes() {
        // The sine stays within 0.2 of zero, so on a scale from -0.2 to 1 it fills only the lowest
        // third of the height.
        std::vector<StoredPoint> points(1'000'000);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {double(i), i == 500'001 ? 1.0 : std::sin(double(i) * 0.001) * 0.2, kRed};
        const QImage image = drawThumbnail(points, kSize);
        // The margin's first rows: only the spike goes up there.
        QVERIFY(inkIn(image, QRect(1, 4, image.width() - 2, 3)) > 0);
        // The spike stands near the middle column, so the left third must be empty in these rows;
        // this shows that the ink found above is not the sine's.
        QCOMPARE(inkIn(image, QRect(1, 4, image.width() / 3, 10)), 0);
    }
};

QTEST_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
