#pragma once
// Checks of the ledger's printed documents: no text wider than the box it prints in (it would print
// cut), no two texts of a line running into each other, and an establishment attached to an agency
// of another académie for the headers.
#include "db/testing/printers.h"

#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/globals.h"
#include "support_ledger.h"
#include "platform/report/document.h"

namespace ledger_test {

namespace detail {
// Width (mm) of a text as the reports measure it: at their reference resolution.
inline double largeur(const qor::report::Document& d, const qor::report::Element& e) {
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int parMetre = qRound(1200 / 0.0254);
        i.setDotsPerMeterX(parMetre);
        i.setDotsPerMeterY(parMetre);
        return i;
    }();
    const QFontMetricsF m(d.fonts()[static_cast<size_t>(e.font)], &device);
    return m.horizontalAdvance(e.text) * 25.4 / 1200;
}
}  // namespace detail

// The texts of the document wider than their box, as "page n: «text»".
inline QStringList TextesCoupes(const qor::report::Document& d) {
    QStringList coupes;
    for (int p = 0; p < d.pageCount(); ++p) {
        for (const qor::report::Element& e : d.page(p).elements) {
            if (e.kind != qor::report::Element::Kind::Text || e.text.isEmpty()) continue;
            if (detail::largeur(d, e) > e.rect.width() + 0.01)
                coupes << QStringLiteral("page %1: «%2»").arg(p + 1).arg(e.text);
        }
    }
    return coupes;
}

// Pairs of texts printed on the same line with less than `ecart` mm between their inks.
inline QStringList TextesAccoles(const qor::report::Document& d, double ecart = 1.0) {
    QStringList accoles;
    struct Encre {
        double gauche, droite, haut;
        QString texte;
    };
    for (int p = 0; p < d.pageCount(); ++p) {
        std::vector<Encre> encres;
        for (const qor::report::Element& e : d.page(p).elements) {
            if (e.kind != qor::report::Element::Kind::Text || e.text.trimmed().isEmpty()) continue;
            const double w = detail::largeur(d, e);
            double gauche = e.rect.left();
            if (e.flags & Qt::AlignRight)
                gauche = e.rect.right() - w;
            else if (e.flags & Qt::AlignHCenter)
                gauche = e.rect.center().x() - w / 2;
            encres.push_back({gauche, gauche + w, e.rect.top(), e.text});
        }
        std::sort(encres.begin(), encres.end(), [](const Encre& a, const Encre& b) {
            return a.haut != b.haut ? a.haut < b.haut : a.gauche < b.gauche;
        });
        for (size_t i = 1; i < encres.size(); ++i) {
            const Encre& a = encres[i - 1];
            const Encre& b = encres[i];
            if (std::abs(a.haut - b.haut) < 0.05 && b.gauche - a.droite < ecart)
                accoles << QStringLiteral("page %1: «%2» «%3»").arg(p + 1).arg(a.texte, b.texte);
        }
    }
    return accoles;
}

// The agency 0750001A in one académie and the college 0750002B, attached to it, in another: every
// print of the college names the agency's académie. Undone at the end of the scope.
struct AcademiesDistinctes {
    static constexpr const char* kAgence = "ACADEMIE DE L AGENCE";
    static constexpr const char* kCollege = "ACADEMIE PROPRE DU COLLEGE";
    AcademiesDistinctes() {
        Sql(QStringLiteral("INSERT IGNORE INTO ACADEMIES (ACADEMIE_ID, LIBELLE) VALUES ('91', '%1'), ('92', '%2')")
                .arg(QString::fromLatin1(kAgence), QString::fromLatin1(kCollege)));
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET ACADEMIE_ID = '91' WHERE ETABLISSEMENT_ID = '0750001A'"));
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET ACADEMIE_ID = '92' WHERE ETABLISSEMENT_ID = '0750002B'"));
    }
    ~AcademiesDistinctes() {
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET ACADEMIE_ID = NULL WHERE ETABLISSEMENT_ID IN ('0750001A', "
                           "'0750002B')"));
    }
    AcademiesDistinctes(const AcademiesDistinctes&) = delete;
    AcademiesDistinctes& operator=(const AcademiesDistinctes&) = delete;
};

}  // namespace ledger_test

namespace ledger_test {

// The year's short date format set for the scope.
struct FormatDateExercice {
    QString avant = qor::FormatDateCourt;
    explicit FormatDateExercice(const QString& format) { qor::FormatDateCourt = format; }
    ~FormatDateExercice() { qor::FormatDateCourt = avant; }
    FormatDateExercice(const FormatDateExercice&) = delete;
    FormatDateExercice& operator=(const FormatDateExercice&) = delete;
};

// Every text printed, page after page.
inline QStringList Textes(const qor::report::Document& d) {
    QStringList textes;
    for (int p = 0; p < d.pageCount(); ++p)
        for (const qor::report::Element& e : d.page(p).elements)
            if (e.kind == qor::report::Element::Kind::Text) textes << e.text;
    return textes;
}

}  // namespace ledger_test
