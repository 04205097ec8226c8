#include "support/WindowFixture.h"

#include <QDir>
#include <QTabWidget>
#include <QtTest>

WindowFixture::WindowFixture(bool show)
{
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    form = std::make_unique<TForm_Glavn>(seams);
    if (show) {
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
    }
}

WindowFixture::~WindowFixture()
{
    form.reset();
    QDir::setCurrent(previousDir);
}

void WindowFixture::revealPanel()
{
    form->Закладки->show();
    form->Chart1->show();
}
