// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The handbook's window: contents at the left, the page at the right, back and forward, and a
// search that goes on into the other pages when the open one has no more of the text.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Where the handbook's pages are kept, as a folder or a resource path ending in '/'.
    static QString folder();
    // The pages in the order of the contents.
    static QStringList pages();

    explicit HelpWindow(QWidget* parent);
    // Opens a page, optionally at an anchor ("analysis.html#fit"), and brings the window up.
    void open(const QString& section);
    QString currentSection() const;
    // Finds the text after the cursor, then in the pages that follow; false when it is nowhere.
    bool findNext(const QString& text);

private:
    struct Page {
        QString file;
        QString title;
        QString plainText;
    };
    void buildContents();
    void showSource(const QUrl& url);

    std::vector<Page> m_pages;
    QTreeWidget* m_contents = nullptr;
    QTextBrowser* m_browser = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_found = nullptr;
};
