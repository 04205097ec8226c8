#pragma once

// The rooms the frame holds, made in this order after the layout, so that the menu entries each adds
// stand where a user expects them. A room reaches another only through this table.

#include <memory>

class ChartLook;
class ChartView;
class FunctionCurves;
class InfoSlides;
class ManualPoints;
class Pictures;
class TypedCurves;
class UndoCommands;

struct Rooms {
    std::unique_ptr<ManualPoints> points;
    std::unique_ptr<FunctionCurves> functions;
    std::unique_ptr<TypedCurves> typed;
    std::unique_ptr<ChartLook> look;
    std::unique_ptr<InfoSlides> info;
    std::unique_ptr<Pictures> pictures;
    std::unique_ptr<ChartView> view;
    std::unique_ptr<UndoCommands> undo;

    Rooms();
    ~Rooms();
};
