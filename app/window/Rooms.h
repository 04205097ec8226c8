// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rooms the frame holds, one per feature, made after the layout in the order their menu
// entries stand. A room reaches another only through this table.

#include <memory>

class AnalysisCurves;
class AnalysisPanel;
class BackupCopies;
class ChartLook;
class ChartView;
class ExplorePage;
class FitPage;
class FunctionCurves;
class GearPage;
class Handbook;
class InfoSlides;
class LibraryRoom;
class ManualPoints;
class NameLists;
class Pictures;
class PointExchange;
class PointTable;
class Reports;
class SavedGraphs;
class ServerLink;
class TypedCurves;
class UndoCommands;

struct Rooms {
    std::unique_ptr<FunctionCurves> functions;
    std::unique_ptr<TypedCurves> typed;
    std::unique_ptr<ManualPoints> points;
    std::unique_ptr<ChartLook> look;
    std::unique_ptr<NameLists> lists;
    std::unique_ptr<SavedGraphs> saved;
    std::unique_ptr<InfoSlides> info;
    std::unique_ptr<Pictures> pictures;
    std::unique_ptr<BackupCopies> backups;
    std::unique_ptr<Reports> reports;
    std::unique_ptr<ChartView> view;
    std::unique_ptr<AnalysisCurves> analysis;
    std::unique_ptr<PointExchange> exchange;
    std::unique_ptr<UndoCommands> undo;
    std::unique_ptr<PointTable> table;
    std::unique_ptr<AnalysisPanel> analysisPanel;
    std::unique_ptr<FitPage> fit;
    std::unique_ptr<ExplorePage> explore;
    std::unique_ptr<LibraryRoom> library;
    std::unique_ptr<ServerLink> server;
    std::unique_ptr<GearPage> gear;
    std::unique_ptr<Handbook> handbook;

    Rooms();
    ~Rooms();
};
