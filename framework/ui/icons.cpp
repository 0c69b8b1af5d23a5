/*
 * Draws the program's icons at run time with QPainter and works out the short texts that tell one
 * bar's buttons apart. IconeAction tries the desktop theme first, then a built-in pictogram, and
 * last a coloured tile bearing letters. Those letters come from InitialesAction, or from the
 * caller, who can have InitialesDistinctes compute them for a whole bar beforehand.
 * InitialesDistinctes rewrites one list of tiles in passes, each starting from what the one before
 * left, so their order matters. Every comparison of tiles goes through lecture, so case and
 * accents do not count as a difference.
 */
#include "framework/ui/icons.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace qor {

namespace {

QPixmap suiteImage(int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap holds undefined pixels, so it is cleared before anything is painted; the
    // corners outside the rounded page stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A dark blue ledger page with its ruled lines and a gold "Q".
    QPainterPath page;
    page.addRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.14, s * 0.14);
    p.fillPath(page, QColor(0x1f, 0x3a, 0x68));
    // All measures are fractions of the size, with floors for the small ones: the rule is 4 pixels
    // wide at 128, but at 16 the computed 0.5 is raised to 1.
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
    // The colour depends on the name alone, so an action keeps it when its caption changes and
    // from one run to the next.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    // The first two bytes make a number from 0 to 65535, reduced to a hue of 0 to 359: bytes 1 and
    // 200 give 456, hence hue 96. The casts matter where char is signed, since a negative byte
    // could give a negative hue.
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
    // Two or more characters need a smaller font to fit the tile: at size 32, one letter is 19
    // pixels high and two are 13.
    font.setPixelSize(qMax(6, static_cast<int>(s * (initials.size() > 1 ? 0.42 : 0.6))));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, initials);
    return pixmap;
}

// A pictogram of a standard command, drawn when the desktop has no icon theme; empty for a name it
// does not know.
QPixmap pictogram(const QString& themeName, int size) {
    // This list and the branches below go together: the last branch has no test of its own, so a
    // name added here without its branch would be drawn as edit-find.
    static const QStringList known = {QStringLiteral("list-add"),       QStringLiteral("edit-delete"),
                                      QStringLiteral("view-refresh"),   QStringLiteral("document-print"),
                                      QStringLiteral("document-open"),  QStringLiteral("document-edit"),
                                      QStringLiteral("document-save"),  QStringLiteral("edit-find")};
    // The null pixmap is the signal IconeAction tests before it falls back to a lettered tile.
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
        // The painter holds its own copy of the pen, so a change of colour takes effect only once
        // the pen is set again.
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
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
        // runs from 60 to 340 degrees and leaves a gap at the right; its start falls at about
        // (0.65, 0.24), where the two strokes of the arrow head meet.
        p.drawArc(r, 60 * 16, 280 * 16);
        p.drawLine(QPointF(s * 0.65, s * 0.24), QPointF(s * 0.8, s * 0.14));
        p.drawLine(QPointF(s * 0.65, s * 0.24), QPointF(s * 0.78, s * 0.36));
    } else if (themeName == QLatin1String("document-print")) {
        p.drawRect(QRectF(s * 0.3, s * 0.12, s * 0.4, s * 0.3));
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.4, s * 0.76, s * 0.3), s * 0.06, s * 0.06);
        p.drawRect(QRectF(s * 0.3, s * 0.6, s * 0.4, s * 0.28));
    } else if (themeName == QLatin1String("document-open")) {
        p.drawEllipse(QRectF(s * 0.12, s * 0.3, s * 0.76, s * 0.4));
        // The brush is set only after the outline of the eye is drawn, so that the pupil alone is
        // filled.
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
    // Built once, on the first call, and shared afterwards. That call must come after the
    // application object exists, because QPixmap needs it.
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64, 128}) i.addPixmap(suiteImage(size));
        return i;
    }();
    return icon;
}

namespace {

// The words of a caption that carry its meaning (articles and prepositions left out).
QStringList motsSignificatifs(const QString& caption) {
    // The single letters are what an elision leaves once the caption is split at its apostrophe:
    // "Journal d'achat" gives "Journal", "d", "achat", and the "d" is dropped.
    static const QStringList small = {QStringLiteral("de"), QStringLiteral("du"), QStringLiteral("des"),
                                      QStringLiteral("la"), QStringLiteral("le"), QStringLiteral("les"),
                                      QStringLiteral("un"), QStringLiteral("une"), QStringLiteral("d"),
                                      QStringLiteral("l"), QStringLiteral("en"), QStringLiteral("et")};
    QString plain = caption;
    // The shortcut mark goes before the split; otherwise "Im&primer" would count as two words,
    // "Im" and "primer".
    plain.remove(QLatin1Char('&'));
    QStringList words;
    for (const QString& word : plain.split(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), Qt::SkipEmptyParts))
        if (!small.contains(word.toLower())) words << word;
    return words;
}

// Two tiles read alike when they differ only by case or accents.
QString lecture(const QString& texte) {
    QString plain;
    // Form D parts an accented letter into its base letter and combining marks; with the marks
    // skipped, "Créé" and "CREE" give the same key.
    for (QChar c : texte.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) plain += c.toUpper();
    return plain;
}

// Buttons (by index) grouped by how their current tiles read; only the groups of several.
QList<QList<int>> collisions(const QStringList& tiles, const QList<int>& among) {
    QHash<QString, QList<int>> groups;
    // QHash has no dependable iteration order, so the keys are also kept in order of first
    // appearance. This keeps the result, and the numbers later drawn from it, the same on every
    // run.
    QStringList order;
    for (int i : among) {
        const QString key = lecture(tiles[i]);
        if (!groups.contains(key)) order << key;
        groups[key] << i;
    }
    QList<QList<int>> out;
    for (const QString& key : order)
        if (groups[key].size() > 1) out << groups[key];
    return out;
}

// A group whose captions differ: each takes the first word it does not share with the whole group,
// cut to the shortest length (up to three letters) at which the group's tiles all read apart, and
// apart from the tiles the bar's other buttons already show (`prises`).
void parMotDistinctif(const QList<TuileBouton>& boutons, const QList<int>& group, QStringList& tiles,
                      const QSet<QString>& prises) {
    QList<QStringList> words;
    for (int i : group) words << motsSignificatifs(boutons[i].caption);
    QStringList distinct;
    for (const QStringList& w : words) {
        QString found;
        // With "Voir Reversements" and "Voir Recettes", "Voir" is in both and is passed over,
        // leaving "Reversements" and "Recettes". A caption whose words are all shared gets an
        // empty entry, which keeps its place so that the indexes still match the group.
        for (const QString& word : w) {
            bool everywhere = true;
            for (const QStringList& other : words)
                if (!other.contains(word, Qt::CaseInsensitive)) everywhere = false;
            if (!everywhere) {
                found = word;
                break;
            }
        }
        distinct << found;
    }
    // For "Reversements" and "Recettes", one letter gives R and R, two give Re and Re, and three
    // give Rev and Rec, which read apart. The whole group takes the same length.
    for (int length = 1; length <= 3; ++length) {
        QStringList candidates;
        for (const QString& word : distinct) {
            const QString cut = word.left(length);
            candidates << (cut.isEmpty() ? QString() : cut.at(0).toUpper() + cut.mid(1));
        }
        // Starts again from the taken tiles at each length, as the shorter cuts just rejected must
        // not count against the longer ones.
        QSet<QString> seen = prises;
        bool apart = true;
        for (const QString& c : candidates) {
            if (c.isEmpty() || seen.contains(lecture(c))) apart = false;
            seen.insert(lecture(c));
        }
        // Three letters are accepted even when they still clash, and the caller numbers what
        // remains. An empty entry also leads here, and its button keeps the tile it had.
        if (apart || length == 3) {
            for (int k = 0; k < group.size(); ++k)
                if (!candidates[k].isEmpty()) tiles[group[k]] = candidates[k];
            return;
        }
    }
}

// A group of one caption in several menus: the initials of each menu path and of the caption.
void parMenu(const QList<TuileBouton>& boutons, const QList<int>& group, QStringList& tiles) {
    for (int i : group) {
        QString path;
        for (const QString& level : boutons[i].menu.split(QStringLiteral(" > "), Qt::SkipEmptyParts))
            path += InitialesAction(level).left(1);
        // "Ecritures > Saisie..." gives "ES" and "Créances > Saisie..." gives "CS". Keeping the
        // right end drops the outermost menus of a deep path: A > B > C with caption S gives
        // "BCS".
        tiles[i] = (path + InitialesAction(boutons[i].caption).left(1)).right(3);
    }
}

}  // namespace

// "Code de gestion" gives "CG" and a one-word caption gives one letter. The result is empty when
// no significant word is found.
QString InitialesAction(const QString& caption) {
    QString initials;
    for (const QString& word : motsSignificatifs(caption)) {
        initials += word.at(0).toUpper();
        if (initials.size() == 2) break;
    }
    return initials;
}

QHash<QString, QString> InitialesDistinctes(const QList<TuileBouton>& boutons, const QStringList& voisines) {
    QSet<QString> fixes;
    // The neighbours' tiles are only avoided, never changed or returned.
    for (const QString& v : voisines) fixes.insert(lecture(v));
    QStringList tiles;
    QList<int> all;
    for (int i = 0; i < boutons.size(); ++i) {
        tiles << InitialesAction(boutons[i].caption);
        all << i;
    }
    // The groups are fixed before the loop starts, while the tiles change inside it; each group
    // therefore reads the current tiles when it gathers those already taken.
    for (const QList<int>& group : collisions(tiles, all)) {
        // One caption in several menus goes by its menus; the other captions by their words.
        QHash<QString, int> uses;
        // Captions are compared whole, without their shortcut marks, so "&Saisie" and "Saisie"
        // count as the same caption.
        const auto caption = [&](int i) { return lecture(QString(boutons[i].caption).remove(QLatin1Char('&'))); };
        for (int i : group) ++uses[caption(i)];
        QList<int> memes, autres;
        for (int i : group) (uses.value(caption(i)) > 1 ? memes : autres) << i;
        // The identical captions go first, so that their new tiles are among those the other
        // captions must avoid.
        if (!memes.isEmpty()) parMenu(boutons, memes, tiles);
        // A single caption left over keeps its initials; if another button still reads the same,
        // the last pass numbers both.
        if (autres.size() > 1) {
            QSet<QString> prises = fixes;
            for (int i : all)
                if (!autres.contains(i)) prises.insert(lecture(tiles[i]));
            parMotDistinctif(boutons, autres, tiles, prises);
        }
    }
    // A tile that reads as a neighbour's takes more letters of its caption's first word.
    for (int i : all) {
        if (!fixes.contains(lecture(tiles[i]))) continue;
        const QStringList mots = motsSignificatifs(boutons[i].caption);
        if (mots.isEmpty()) continue;
        // A longer tile must clear the other buttons as well as the neighbours, or it would only
        // trade one clash for another.
        QSet<QString> prises = fixes;
        for (int j : all)
            if (j != i) prises.insert(lecture(tiles[j]));
        // Beside a neighbour's "R", the caption "Reversements" tries "Re", then "Rev". If both are
        // taken the tile stays as it was.
        for (int length = 2; length <= 3; ++length) {
            const QString c = mots.first().left(length);
            const QString candidat = c.at(0).toUpper() + c.mid(1);
            if (!prises.contains(lecture(candidat))) {
                tiles[i] = candidat;
                break;
            }
        }
    }
    // What still reads alike is numbered in the bar's order.
    for (const QList<int>& group : collisions(tiles, all))
        for (int k = 0; k < group.size(); ++k) tiles[group[k]] += QString::number(k + 1);
    QHash<QString, QString> out;
    // The name is the key, so names must be unique within the bar: a later button of the same name
    // replaces the earlier one's entry.
    for (int i = 0; i < boutons.size(); ++i) out.insert(boutons[i].name, tiles[i]);
    return out;
}

QIcon IconeAction(const QString& name, const QString& caption, const QString& themeName, const QString& initiales) {
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    QIcon icon;
    // Drawn once at 16 just to learn whether the name is known; an empty name is not, and goes on
    // to the tile.
    if (!pictogram(themeName, 16).isNull()) {
        for (int size : {16, 24, 32}) icon.addPixmap(pictogram(themeName, size));
        return icon;
    }
    const QString initials = initiales.isEmpty() ? InitialesAction(caption) : initiales;
    for (int size : {16, 24, 32}) icon.addPixmap(tileImage(name, initials, size));
    return icon;
}

}  // namespace qor
