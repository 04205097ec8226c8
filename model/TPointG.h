#pragma once

#include <QString>
#include <QtGlobal>

// One point of a graph. X and Y hold the axis captions at the time the point was made,
// not coordinates; name, date and description travel with every point.
// What drawing reads comes first, so that a million points redraw from one cache line each.
struct TPointG {
    double Koordin_X = 0.0;
    double Koordin_Y = 0.0;
    qint32 Cvet = 0; // ARGB bit for bit, so opaque colours are negative
    QString Dat;
    QString Opisanie;
    QString X;
    QString Y;
    QString Name_Grafika;
    QString Формула;
};
