#pragma once

#include <QString>
#include <QtGlobal>

// One point of a graph. X and Y hold the axis captions at the time the point was made,
// not coordinates; name, date and description travel with every point.
struct TPointG {
    QString Dat;
    QString Opisanie;
    QString X;
    QString Y;
    double Koordin_X = 0.0;
    double Koordin_Y = 0.0;
    QString Name_Grafika;
    QString Формула;
    qint32 Cvet = 0; // ARGB bit for bit, so opaque colours are negative
};
