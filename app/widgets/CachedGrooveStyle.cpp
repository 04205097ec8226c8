// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/CachedGrooveStyle.h"

#include <QApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {
bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}
} // namespace

CachedGrooveStyle::CachedGrooveStyle(QStyle* base)
    : QProxyStyle(base),
      m_fusion(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {}

CachedGrooveStyle* CachedGrooveStyle::shared() {
    // A style of its own, so the application's style is left as it is; it lives as long as the
    // application, as the widgets using it do.
    static CachedGrooveStyle* style = [] {
        auto* s = new CachedGrooveStyle(QStyleFactory::create(QApplication::style()->name()));
        s->setParent(qApp);
        return s;
    }();
    return style;
}

void CachedGrooveStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // A transient bar fades its groove in and out, so it is drawn afresh.
    if (!m_fusion || control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove) ||
        bar->rect.isEmpty() || styleHint(SH_ScrollBar_Transient, option, widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    constexpr State kGrooveState = State_Enabled | State_Active | State_Horizontal;
    // Everything the groove's look depends on; the slider's place is not among them. The colours
    // are hashed, not the palette's cache key: every widget has a palette object of its own, so
    // the key would never match another window's.
    size_t hash = qHashMulti(0, bar->rect.width(), bar->rect.height(), ratio, int(bar->orientation),
                             int(bar->state & kGrooveState), int(bar->palette.currentColorGroup()));
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        hash = qHashMulti(hash, bar->palette.color(QPalette::ColorRole(role)).rgba64());
    const QString key = QStringLiteral("grafiki-groove-") + QString::number(hash, 16);
    QPixmap groove;
    if (!QPixmapCache::find(key, &groove)) {
        QImage image(bar->rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QStyleOptionSlider alone = *bar;
        alone.rect.moveTo(0, 0);
        alone.subControls = SC_ScrollBarGroove;
        alone.activeSubControls = SC_None;
        alone.styleObject = nullptr;
        QPainter p(&image);
        QProxyStyle::drawComplexControl(control, &alone, &p, widget);
        p.end();
        // A groove that covers its whole rectangle is copied, not blended, onto the bar.
        if (opaque(image)) image.convertTo(QImage::Format_RGB32);
        groove = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, groove);
    }
    painter->drawPixmap(bar->rect.topLeft(), groove);
    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~SC_ScrollBarGroove;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}
