// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

// What a point table keeps of a graph's point; also how a list keeps its coordinates.
struct StoredPoint {
    double Koordin_X = 0.0;
    double Koordin_Y = 0.0;
    qint32 Cvet = 0; // ARGB bit for bit, so opaque colours are negative
};

// A saved graph's master row in Tab_Glav_Grafiki.
struct MasterRow {
    qint64 ID = 0;
    QString Name_Grafika;
    QString Dat;
    QString Opisanie;
    QString Название_X;
    QString Название_Y;
    QString Formula;
    int НомерГрафика = 0; // 1, 2: the arbitrary graphs; 3: formula or involute
    qint64 Versiya = 0;   // raised by every edit; 0 where the library keeps none
    QString Uid;          // stable across libraries; empty where the library keeps none
};

// One entry of a name list: the name shown and the master row it stands for.
struct NameEntry {
    qint64 ID = 0;
    QString name;
    qint64 Versiya = 0; // of the master row when the list is read
};

// A graph's points that several holders read without copying: a list made from a stored graph
// shares them with the copy kept for the report until the list is first changed.
class StoredPoints {
public:
    StoredPoints() = default;
    StoredPoints(std::vector<StoredPoint> points) {
        auto made = std::make_shared<std::vector<StoredPoint>>(std::move(points));
        m_made = made.get();
        m_points = std::move(made);
    }
    explicit StoredPoints(std::shared_ptr<const std::vector<StoredPoint>> points)
        : m_points(std::move(points)) {}

    std::size_t size() const { return m_points ? m_points->size() : 0; }
    bool empty() const { return size() == 0; }
    const StoredPoint& operator[](std::size_t i) const { return (*m_points)[i]; }
    std::span<const StoredPoint> span() const {
        return m_points ? std::span(*m_points) : std::span<const StoredPoint>();
    }
    operator std::span<const StoredPoint>() const { return span(); }
    const StoredPoint* begin() const { return span().data(); }
    const StoredPoint* end() const { return begin() + size(); }
    const std::shared_ptr<const std::vector<StoredPoint>>& shared() const { return m_points; }
    // The points to change in place: only points handed over as a vector, while this value is
    // their only holder; null otherwise.
    std::vector<StoredPoint>* writableIfSole() { return m_points.use_count() == 1 ? m_made : nullptr; }

private:
    std::shared_ptr<const std::vector<StoredPoint>> m_points;
    // The same vector as made from the one handed over; null for points shared from elsewhere.
    std::vector<StoredPoint>* m_made = nullptr;
};

// A graph as the database keeps it.
struct StoredGraph {
    MasterRow master;
    StoredPoints points;
};
