// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/info/HelpWindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shows the handbook's HTML pages in a text browser beside a contents tree, with a search that
// crosses pages. Each page is read once while the window is built, giving both the tree and the
// plain texts kept for searching. Tree items carry a section string, which a click passes to open.
// The browser's source is the only record of the page being read, so links, back and forward need
// no bookkeeping of their own. A page that cannot be read counts as empty text.
QString readPage(const QString& file) {
    QFile f(HelpWindow::folder() + file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QString titleOf(const QString& html) {
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    const auto m = title.match(html);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Lays the page out as a document, so tags vanish and entities are decoded; a search then compares
// words as the reader sees them, not markup.
QString plainTextOf(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Returns the pointer with its own type, so a widget can be made, named and stored in one
// expression.
template <class T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

} // namespace

// QFile takes this form as it is; for the browser "qrc" is put in front to make a URL.
QString HelpWindow::folder() { return QStringLiteral(":/handbook/"); }

QStringList HelpWindow::pages() {
    // The order matters twice: it is the order of the contents and the order in which a search
    // goes on.
    return {QStringLiteral("index.html"),    QStringLiteral("graphs.html"),   QStringLiteral("formulas.html"),
            QStringLiteral("chart.html"),    QStringLiteral("editing.html"),  QStringLiteral("library.html"),
            QStringLiteral("exchange.html"), QStringLiteral("analysis.html"), QStringLiteral("gears.html")};
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ОкноСправки"));
    setWindowTitle(QStringLiteral("Справка"));

    m_back = named(new QToolButton(this), "СправкаНазад");
    m_back->setText(QStringLiteral("Назад"));
    m_back->setEnabled(false);
    m_forward = named(new QToolButton(this), "СправкаВперёд");
    m_forward->setText(QStringLiteral("Вперёд"));
    m_forward->setEnabled(false);
    auto* home = named(new QToolButton(this), "СправкаСодержание");
    home->setText(QStringLiteral("Начало"));
    m_search = named(new QLineEdit(this), "ПоискВСправке");
    m_search->setPlaceholderText(QStringLiteral("Найти в справке"));
    m_search->setClearButtonEnabled(true);
    auto* next = named(new QToolButton(this), "НайтиВСправке");
    next->setText(QStringLiteral("Найти далее"));
    m_found = named(new QLabel(this), "СправкаНайдено");

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(home);
    bar->addSpacing(12);
    bar->addWidget(m_search, 1);
    bar->addWidget(next);
    bar->addWidget(m_found);

    m_contents = named(new QTreeWidget(this), "СодержаниеСправки");
    m_contents->setHeaderHidden(true);
    m_browser = named(new QTextBrowser(this), "ТекстСправки");
    m_browser->setOpenExternalLinks(true);
    m_browser->setSearchPaths({folder()});
    auto* split = new QSplitter(this);
    split->addWidget(m_contents);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 680});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // Needs the tree made above, since it adds the items to it.
    buildContents();

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { open(QStringLiteral("index.html")); });
    // The browser's history decides when the two buttons work; they start disabled because nothing
    // has been visited yet.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QString section = item->data(0, Qt::UserRole).toString();
        if (!section.isEmpty()) open(section);
    });
    const auto find = [this] { findNext(m_search->text()); };
    connect(m_search, &QLineEdit::returnPressed, this, find);
    connect(next, &QToolButton::clicked, this, find);

    QSize size(960, 680);
    // Keeps the window within nine tenths of the parent's screen: an available area of 1366 by 728
    // limits 960 by 680 to 960 by 655. Without a parent the full size stands.
    if (const QScreen* screen = parent ? parent->screen() : nullptr)
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

void HelpWindow::buildContents() {
    // Matches only headings whose sole attribute is the id and which stand on one line, since the
    // dot does not cross line breaks. The lazy group stops at the first closing tag, so two
    // headings are not joined into one.
    static const QRegularExpression heading(QStringLiteral("<h2 id=\"([^\"]+)\">(.*?)</h2>"));
    for (const QString& file : pages()) {
        const QString html = readPage(file);
        m_pages.push_back({file, titleOf(html), plainTextOf(html)});
        auto* item = new QTreeWidgetItem(m_contents, {m_pages.back().title});
        item->setData(0, Qt::UserRole, file);
        for (auto it = heading.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // A heading may hold markup or entities of its own, so it is reduced to plain text for
            // the tree.
            auto* sub = new QTreeWidgetItem(item, {plainTextOf(m.captured(2))});
            // File and id form the string open expects, such as "analysis.html#fit".
            sub->setData(0, Qt::UserRole, file + QLatin1Char('#') + m.captured(1));
        }
    }
    m_contents->expandAll();
}

void HelpWindow::showSource(const QUrl& url) {
    m_browser->setSource(url);
    // Comes after the source is set, because the anchor has to be in the loaded document.
    if (url.hasFragment()) m_browser->scrollToAnchor(url.fragment());
}

void HelpWindow::open(const QString& section) {
    // For "analysis.html#fit" this makes "qrc:/handbook/analysis.html#fit"; the part after #
    // becomes the URL's fragment.
    showSource(QUrl(QStringLiteral("qrc") + folder() + section));
    // A "not found" message from an earlier search would no longer fit the page.
    m_found->clear();
    show();
    raise();
    activateWindow();
}

QString HelpWindow::currentSection() const {
    const QUrl url = m_browser->source();
    // The file name leaves out both the folder and the fragment, so the fragment is added back
    // below; the result can be passed to open again.
    QString section = url.fileName();
    if (url.hasFragment()) section += QLatin1Char('#') + url.fragment();
    return section;
}

bool HelpWindow::findNext(const QString& text) {
    m_found->clear();
    if (text.trimmed().isEmpty()) return false;
    // Searches on from the cursor, which a match moves, so repeated calls walk through the page's
    // matches.
    if (m_browser->find(text)) return true;
    // On in the pages after this one, round to this one's start.
    const QString current = m_browser->source().fileName();
    int at = 0;
    while (at < int(m_pages.size()) && m_pages[at].file != current) ++at;
    // Starts at the following page and ends with the current one: from index 7 of 9 the order is
    // 8, 0, 1 and on to 7. The last step catches matches that lie before the cursor.
    for (int step = 1; step <= int(m_pages.size()); ++step) {
        const Page& page = m_pages[(at + step) % m_pages.size()];
        // The stored text rules a page out without loading it, ignoring case as the browser's
        // search does by default.
        if (!page.plainText.contains(text, Qt::CaseInsensitive)) continue;
        if (page.file != current) showSource(QUrl(QStringLiteral("qrc") + folder() + page.file));
        // The search begins at the top of the page, also when the round has come back to the page
        // it started from.
        m_browser->moveCursor(QTextCursor::Start);
        if (m_browser->find(text)) return true;
    }
    m_found->setText(QStringLiteral("Не найдено: «%1»").arg(text));
    return false;
}
