#include "framework/ui/icons.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringList>

namespace qor {

namespace {

QPixmap suiteImage(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A dark blue ledger page with its ruled lines and a gold "Q".
    QPainterPath page;
    page.addRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.14, s * 0.14);
    p.fillPath(page, QColor(0x1f, 0x3a, 0x68));
    p.setPen(QPen(QColor(0x7f, 0x9c, 0xc8), qMax(1.0, s / 32)));
    for (int i = 1; i <= 3; ++i) p.drawLine(QPointF(s * 0.18, s * (0.2 + 0.18 * i)), QPointF(s * 0.82, s * (0.2 + 0.18 * i)));
    QFont font;
    font.setBold(true);
    font.setPixelSize(qMax(8, static_cast<int>(s * 0.62)));
    p.setFont(font);
    p.setPen(QColor(0xf2, 0xb8, 0x3a));
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("Q"));
    return pixmap;
}

QPixmap tileImage(const QString& name, const QString& initials, int size) {
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const int hue = (static_cast<unsigned char>(hash[0]) * 256 + static_cast<unsigned char>(hash[1])) % 360;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9), s * 0.2, s * 0.2);
    p.fillPath(tile, QColor::fromHsv(hue, 150, 170));
    QFont font;
    font.setBold(true);
    font.setPixelSize(qMax(6, static_cast<int>(s * (initials.size() > 1 ? 0.42 : 0.6))));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, initials);
    return pixmap;
}

// A pictogram of a standard command, drawn when the desktop has no icon theme; empty for a name it
// does not know.
QPixmap pictogram(const QString& themeName, int size) {
    static const QStringList known = {QStringLiteral("list-add"),       QStringLiteral("edit-delete"),
                                      QStringLiteral("view-refresh"),   QStringLiteral("document-print"),
                                      QStringLiteral("document-open"),  QStringLiteral("document-edit"),
                                      QStringLiteral("document-save"),  QStringLiteral("edit-find")};
    if (!known.contains(themeName)) return {};
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPen pen(QColor(0x2b, 0x4a, 0x7a), qMax(1.5, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (themeName == QLatin1String("list-add")) {
        pen.setColor(QColor(0x2e, 0x8b, 0x3a));
        p.setPen(pen);
        p.drawLine(QPointF(s * 0.5, s * 0.18), QPointF(s * 0.5, s * 0.82));
        p.drawLine(QPointF(s * 0.18, s * 0.5), QPointF(s * 0.82, s * 0.5));
    } else if (themeName == QLatin1String("edit-delete")) {
        pen.setColor(QColor(0xc0, 0x2b, 0x2b));
        p.setPen(pen);
        p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
        p.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
    } else if (themeName == QLatin1String("view-refresh")) {
        const QRectF r(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
        p.drawArc(r, 60 * 16, 280 * 16);
        p.drawLine(QPointF(s * 0.65, s * 0.24), QPointF(s * 0.8, s * 0.14));
        p.drawLine(QPointF(s * 0.65, s * 0.24), QPointF(s * 0.78, s * 0.36));
    } else if (themeName == QLatin1String("document-print")) {
        p.drawRect(QRectF(s * 0.3, s * 0.12, s * 0.4, s * 0.3));
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.4, s * 0.76, s * 0.3), s * 0.06, s * 0.06);
        p.drawRect(QRectF(s * 0.3, s * 0.6, s * 0.4, s * 0.28));
    } else if (themeName == QLatin1String("document-open")) {
        p.drawEllipse(QRectF(s * 0.12, s * 0.3, s * 0.76, s * 0.4));
        p.setBrush(pen.color());
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.09, s * 0.09);
    } else if (themeName == QLatin1String("document-edit")) {
        p.drawLine(QPointF(s * 0.22, s * 0.78), QPointF(s * 0.74, s * 0.26));
        p.drawLine(QPointF(s * 0.18, s * 0.86), QPointF(s * 0.84, s * 0.86));
    } else if (themeName == QLatin1String("document-save")) {
        p.drawRect(QRectF(s * 0.16, s * 0.16, s * 0.68, s * 0.68));
        p.drawRect(QRectF(s * 0.32, s * 0.16, s * 0.36, s * 0.22));
    } else {  // edit-find
        p.drawEllipse(QRectF(s * 0.16, s * 0.16, s * 0.44, s * 0.44));
        p.drawLine(QPointF(s * 0.54, s * 0.54), QPointF(s * 0.84, s * 0.84));
    }
    return pixmap;
}

}  // namespace

QIcon IconeSuite() {
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64, 128}) i.addPixmap(suiteImage(size));
        return i;
    }();
    return icon;
}

QString InitialesAction(const QString& caption) {
    static const QStringList small = {QStringLiteral("de"), QStringLiteral("du"), QStringLiteral("des"),
                                      QStringLiteral("la"), QStringLiteral("le"), QStringLiteral("les"),
                                      QStringLiteral("un"), QStringLiteral("une"), QStringLiteral("d"),
                                      QStringLiteral("l"), QStringLiteral("en"), QStringLiteral("et")};
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    QString initials;
    for (const QString& word : plain.split(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), Qt::SkipEmptyParts)) {
        if (small.contains(word.toLower())) continue;
        initials += word.at(0).toUpper();
        if (initials.size() == 2) break;
    }
    return initials;
}

QIcon IconeAction(const QString& name, const QString& caption, const QString& themeName, const QString& initiales) {
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    QIcon icon;
    if (!pictogram(themeName, 16).isNull()) {
        for (int size : {16, 24, 32}) icon.addPixmap(pictogram(themeName, size));
        return icon;
    }
    const QString initials = initiales.isEmpty() ? InitialesAction(caption) : initiales;
    for (int size : {16, 24, 32}) icon.addPixmap(tileImage(name, initials, size));
    return icon;
}

}  // namespace qor
