// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// The texts a point carries: X and Y hold the axis captions at the time the point is made, not
// coordinates. Points made together share one copy (see PointList).
struct PointTexts {
    QString Dat;
    QString Opisanie;
    QString X;
    QString Y;
    QString Name_Grafika;
    QString Формула;
    bool operator==(const PointTexts&) const = default;
};

// One point of a graph as a whole record: where it stands, its colour and its texts.
struct TPointG : PointTexts {
    double Koordin_X = 0.0;
    double Koordin_Y = 0.0;
    qint32 Cvet = 0; // ARGB bit for bit, so opaque colours are negative
};
