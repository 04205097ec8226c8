#pragma once

#include "app/Unit_Glavn.h"
#include "support/ScriptedSeams.h"

#include <QTemporaryDir>

#include <memory>

// A main window with scripted seams, created in a fresh temporary working directory.
struct WindowFixture {
    explicit WindowFixture(bool show = false);
    ~WindowFixture();

    // Shows the control panel and the chart, as connecting the database does.
    void revealPanel();

    QTemporaryDir dir;
    QString previousDir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
};
