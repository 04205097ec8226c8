// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StoredGraph.h"

#include <QImage>
#include <QSize>

#include <span>

// A small picture of a stored curve for the graph library: the points in their own colours, joined
// in list order, scaled to fit with a margin; a break stops the line. No points give an empty frame.
QImage drawThumbnail(std::span<const StoredPoint> points, QSize size);

// The background and frame colours a thumbnail is drawn with.
QRgb thumbnailBackground();
QRgb thumbnailFrame();
