/*
 * Reads the dBase files of an authorisation set into one JeuHabilitation. QOR2930.DBF comes first
 * and gives a single record, so a set without it is refused before the other tables are opened.
 * The other tables go through ChaqueLigneJeu, whose lambda builds one record from the row the
 * reader stands on and calls refuser on that row when a value breaks a rule. Codes are trimmed on
 * the way, while labels are kept as the reader gives them. Each reader lives in its own block, so
 * it is destroyed before the next one is opened.
 */
#include "vavuv/receptions/habilitation_set.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "framework/transfers.h"
#include "vavuv/receptions/set_reader.h"

namespace qor::vavuv::receptions {

// The list is built on the first call and the reference stays valid for the rest of the program.
// LireJeuHabilitation names its tables itself, so a file added here is read only once it has a
// block there too.
const QStringList& FichiersHabilreg() {
    static const QStringList f{QStringLiteral("QOR2930.DBF"), QStringLiteral("ETSREGIE.DBF"), QStringLiteral("FCL5.DBF"),
                               QStringLiteral("FBQE.DBF"),    QStringLiteral("FVBQE.DBF"),    QStringLiteral("FCL4REC.DBF"),
                               QStringLiteral("FCL4DEP.DBF")};
    return f;
}

// These are the same three names that open FichiersHabilreg, in another order. The two lists are
// written separately and have to be changed together.
const QStringList& FichiersObligatoires() {
    static const QStringList f{QStringLiteral("ETSREGIE.DBF"), QStringLiteral("FCL5.DBF"), QStringLiteral("QOR2930.DBF")};
    return f;
}

JeuHabilitation LireJeuHabilitation(const QString& dossier) {
    JeuHabilitation j;
    {
        LecteurJeu l(dossier, QStringLiteral("QOR2930.DBF"));
        // A missing file and an empty one get the same refusal, because row 0 is read without any
        // further test.
        if (!l.Present() || l.Lignes() == 0)
            throw ETransfertInvalide(QStringLiteral("Fichier QOR2930.DBF : aucune ligne."));
        // Rows count from 0. Only the first is read, and further rows are ignored.
        l.SetLigne(0);
        TQOR2930& q = j.qor2930;
        q.ZRTETSNOM = l.Texte(QStringLiteral("ZRTETSNOM"));
        q.ZRTETSVIL = l.Texte(QStringLiteral("ZRTETSVIL"));
        // The type keeps its leading blank: "R2" or " 2".
        q.ZRTAGTYP = l.Texte(QStringLiteral("ZRTAGTYP"));
        // The length is tested first so that at(1) and at(0) stay within the string. "R2" and " 2"
        // pass; "2" fails on its length, "R5" on its digit and "X2" on its first character.
        // TQOR2930::Decimales() relies on this check, since digitValue() gives -1 for a character
        // that is no digit.
        if (q.ZRTAGTYP.size() < 2 || !q.ZRTAGTYP.at(1).isDigit() || q.ZRTAGTYP.at(1).digitValue() > 4 ||
            (q.ZRTAGTYP.at(0) != QLatin1Char('R') && q.ZRTAGTYP.at(0) != QLatin1Char(' ')))
            l.refuser(QStringLiteral("ZRTAGTYP"),
                      QStringLiteral("« %1 » n'est pas un type de nomenclature suivi d'un nombre de décimales de 0 à 4.")
                          .arg(q.ZRTAGTYP));
        q.ZRTANEX = l.Date(QStringLiteral("ZRTANEX"));
        q.ZRTAGLACA = l.Texte(QStringLiteral("ZRTAGLACA"));
        q.ZRTCCPRIB = l.Texte(QStringLiteral("ZRTCCPRIB"));
        q.ZRTTRESRIB = l.Texte(QStringLiteral("ZRTTRESRIB"));
        // Trimming and upper-casing come before the test, so " o" is accepted and stored as "O".
        q.SEPA = l.Texte(QStringLiteral("SEPA")).trimmed().toUpper();
        if (!q.SEPA.isEmpty() && q.SEPA != QLatin1String("O") && q.SEPA != QLatin1String("N"))
            l.refuser(QStringLiteral("SEPA"), QStringLiteral("« %1 » n'est ni O ni N.").arg(q.SEPA));
        q.BIC = l.Texte(QStringLiteral("BIC"), true);
        q.IBAN = l.Texte(QStringLiteral("IBAN"), true);
    }
    {
        LecteurJeu l(dossier, QStringLiteral("ETSREGIE.DBF"));
        ChaqueLigneJeu<TETSREGIE>(l, j.etsregie, [](LecteurJeu& e) {
            TETSREGIE t;
            t.ETSNUM = e.Texte(QStringLiteral("ETSNUM"));
            t.REGISSEUR = e.Texte(QStringLiteral("REGISSEUR"));
            t.SUPPLEANT = e.Texte(QStringLiteral("SUPPLEANT"));
            // Entier and Montant refuse a value below zero themselves, which is why most counts
            // and amounts here have no test of their own.
            t.DUREE = e.Entier(QStringLiteral("DUREE"));
            t.DDEBREG = e.Date(QStringLiteral("DDEBREG"));
            t.DFINREG = e.Date(QStringLiteral("DFINREG"));
            t.ETSDHAB = e.Date(QStringLiteral("ETSDHAB"));
            t.ETSDMUT = e.Date(QStringLiteral("ETSDMUT"));
            // The first half keeps its trailing blanks, the width of its field: a purpose cut
            // between two words keeps the blank between them.
            t.OBJET1 = e.Texte(QStringLiteral("OBJET1"), false, false);
            // With "Cantine " and "scolaire", Objet() gives "Cantine scolaire"; a trimmed first
            // half would give "Cantinescolaire".
            t.OBJET2 = e.Texte(QStringLiteral("OBJET2"));
            t.REGNUM = e.Entier(QStringLiteral("REGNUM"));
            // The bounds are included: 1 and 999 pass, 0 and 1000 do not. The check runs on each
            // row, so a bad number refuses the set even when the row belongs to another cash
            // office, the caller choosing its row only afterwards.
            if (t.REGNUM < 1 || t.REGNUM > 999)
                e.refuser(QStringLiteral("REGNUM"), QStringLiteral("le numéro de régie %1 n'est pas de 1 à 999.").arg(t.REGNUM));
            t.CAUTION = e.Montant(QStringLiteral("CAUTION"));
            t.INDEMNITE = e.Montant(QStringLiteral("INDEMNITE"));
            t.C545 = e.Texte(QStringLiteral("C545")).trimmed();
            t.ENCAISSE = e.Montant(QStringLiteral("ENCAISSE"));
            t.MAXFOND = e.Montant(QStringLiteral("MAXFOND"));
            t.MOISREC = e.Montant(QStringLiteral("MOISREC"));
            t.PERREC = e.Entier(QStringLiteral("PERREC"));
            t.C543 = e.Texte(QStringLiteral("C543")).trimmed();
            t.AVANCE = e.Montant(QStringLiteral("AVANCE"));
            t.MOISDEP = e.Montant(QStringLiteral("MOISDEP"));
            t.PERDEP = e.Entier(QStringLiteral("PERDEP"));
            t.SERVNUM = e.Texte(QStringLiteral("SERVNUM")).trimmed();
            t.DEPOTMAX = e.Montant(QStringLiteral("DEPOTMAX"));
            t.NBCCP = e.Entier(QStringLiteral("NBCCP"));
            t.NBTRES = e.Entier(QStringLiteral("NBTRES"));
            t.NBCART = e.Entier(QStringLiteral("NBCART"));
            t.NBDEPOT = e.Entier(QStringLiteral("NBDEPOT"));
            t.ETSCLOT = e.Logique(QStringLiteral("ETSCLOT"));
            // Only the first character counts, so "Metro" is read as "M". Case is not folded as it
            // is for SEPA: "m" is refused.
            t.AGMETRO = e.Texte(QStringLiteral("AGMETRO")).left(1);
            // Empty: metropolitan France, as the year's constants leave it.
            if (!t.AGMETRO.isEmpty() && !QStringLiteral("MDTE").contains(t.AGMETRO))
                e.refuser(QStringLiteral("AGMETRO"), QStringLiteral("« %1 » n'est pas un code M, D, T ou E.").arg(t.AGMETRO));
            return t;
        });
    }
    {
        LecteurJeu l(dossier, QStringLiteral("FCL5.DBF"));
        ChaqueLigneJeu<TFCL5>(l, j.moyens, [](LecteurJeu& e) {
            TFCL5 m;
            m.C5CODE = e.Texte(QStringLiteral("C5CODE")).trimmed();
            if (m.C5CODE.isEmpty()) e.refuser(QStringLiteral("C5CODE"), QStringLiteral("le code est vide."));
            m.C5LIB = e.Texte(QStringLiteral("C5LIB"));
            m.C5NCMPTE = e.Texte(QStringLiteral("C5NCMPTE")).trimmed();
            // entier starts false and toInt is skipped for an empty text, so an empty number falls
            // into the same refusal as "12a", "0" or "-5". A number too large for an int also
            // leaves it false. The field itself stays text: "0545" passes and keeps its leading
            // zero.
            bool entier = false;
            if (!m.C5NCMPTE.isEmpty()) m.C5NCMPTE.toInt(&entier);
            if (!entier || m.C5NCMPTE.toInt() <= 0)
                e.refuser(QStringLiteral("C5NCMPTE"), QStringLiteral("« %1 » n'est pas un numéro de compte de régie.").arg(m.C5NCMPTE));
            m.C5REG = e.Texte(QStringLiteral("C5REG")).trimmed().toUpper();
            m.DEPOTRIB = e.Texte(QStringLiteral("DEPOTRIB"));
            m.BIC = e.Texte(QStringLiteral("BIC"), true);
            m.IBAN = e.Texte(QStringLiteral("IBAN"), true);
            m.NCMPTE = e.Texte(QStringLiteral("NCMPTE")).trimmed();
            return m;
        });
    }
    {
        // No Present() test is made here, unlike for QOR2930.DBF: a missing optional table leaves
        // its vector empty, just as a table without rows does.
        LecteurJeu l(dossier, QStringLiteral("FCL4REC.DBF"));
        ChaqueLigneJeu<TFCL4REC>(l, j.naturesRecettes, [](LecteurJeu& e) {
            TFCL4REC n;
            n.C4CODE = e.Texte(QStringLiteral("C4CODE")).trimmed();
            // The code was trimmed just above, so a field holding only blanks is refused as empty
            // too.
            if (n.C4CODE.isEmpty()) e.refuser(QStringLiteral("C4CODE"), QStringLiteral("le code est vide."));
            n.C4LIB = e.Texte(QStringLiteral("C4LIB"));
            return n;
        });
    }
    {
        LecteurJeu l(dossier, QStringLiteral("FCL4DEP.DBF"));
        ChaqueLigneJeu<TFCL4DEP>(l, j.naturesDepenses, [](LecteurJeu& e) {
            TFCL4DEP n;
            n.C4CODE = e.Texte(QStringLiteral("C4CODE")).trimmed();
            if (n.C4CODE.isEmpty()) e.refuser(QStringLiteral("C4CODE"), QStringLiteral("le code est vide."));
            n.C4LIB = e.Texte(QStringLiteral("C4LIB"));
            n.C4MONT = e.Montant(QStringLiteral("C4MONT"));
            n.C4NCMPTE = e.Texte(QStringLiteral("C4NCMPTE")).trimmed();
            return n;
        });
    }
    {
        LecteurJeu l(dossier, QStringLiteral("FBQE.DBF"));
        ChaqueLigneJeu<TFBQE>(l, j.agences, [](LecteurJeu& e) {
            TFBQE b;
            b.BQNUM = e.Texte(QStringLiteral("BQNUM")).trimmed();
            b.BQLIB = e.Texte(QStringLiteral("BQLIB"));
            b.BQLIEU = e.Entier(QStringLiteral("BQLIEU"));
            if (b.BQLIEU < 1 || b.BQLIEU > 4)
                e.refuser(QStringLiteral("BQLIEU"), QStringLiteral("la zone %1 n'est pas de 1 à 4.").arg(b.BQLIEU));
            return b;
        });
    }
    {
        LecteurJeu l(dossier, QStringLiteral("FVBQE.DBF"));
        ChaqueLigneJeu<TFVBQE>(l, j.villes, [](LecteurJeu& e) {
            TFVBQE v;
            v.VNUM = e.Texte(QStringLiteral("VNUM")).trimmed();
            v.VLIB = e.Texte(QStringLiteral("VLIB"));
            return v;
        });
    }
    // A refusal leaves by exception before this point, so the caller gets either the whole set or
    // nothing.
    return j;
}

}  // namespace qor::vavuv::receptions
