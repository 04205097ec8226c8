// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The graphs as a DXF drawing for CAD programs and cutting machines: DXF R2000 in millimetres,
// names in the Windows Cyrillic code page, each graph and each circle on a layer of its own.

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

// A NaN Y is a break: the points on either side become polylines of their own. A run whose last
// point equals its first is written as a closed polyline.
struct DxfCurve {
    QString name;
    std::vector<QPointF> points;
};

struct DxfCircle {
    QString name;
    QPointF centre;
    double radius = 0;
};

// The names the layers get, in the order given: characters CAD programs refuse in a layer name
// (and those the code page lacks) become "_", an empty name "График", and a name met again (in
// any letter case) is numbered: "Колесо", "Колесо_2".
QStringList dxfLayerNames(const QStringList& names);

// The drawing's text in the code page it declares.
QByteArray dxfDrawing(const std::vector<DxfCurve>& curves, const std::vector<DxfCircle>& circles);

// Written whole or not at all: a failed write leaves an existing file untouched. Throws
// GrafikiError.
void saveDxf(const std::vector<DxfCurve>& curves, const std::vector<DxfCircle>& circles, const QString& fileName);
