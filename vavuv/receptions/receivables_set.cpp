/*
 * Reads the set's dBase files into memory, refusing a faulty row by an exception that names it.
 * The receivables are loaded first into a map keyed by number and nature, then each due date looks
 * up its receivable there and becomes one flat row carrying both halves. The rows are finally
 * sorted and stripped of exact duplicates. Nothing is stored here, so a refusal part way leaves no
 * trace.
 */
#include "vavuv/receptions/receivables_set.h"

#include <algorithm>
#include <map>

#include "vavuv/receptions/set_reader.h"

namespace qor::vavuv::receptions {

const QStringList& FichiersCreances() {
    static const QStringList f{QStringLiteral("CADATE.DBF"), QStringLiteral("FCAREG.DBF"), QStringLiteral("FLCAREG.DBF")};
    return f;
}

std::vector<TObjetCADATE> LireSituationCreances(const QString& dossier) {
    LecteurJeu l(dossier, QStringLiteral("CADATE.DBF"));
    std::vector<TObjetCADATE> r;
    // An absent file gives the same empty result as a file without rows; the caller cannot tell
    // them apart from this vector.
    if (!l.Present()) return r;
    ChaqueLigneJeu<TObjetCADATE>(l, r, [](LecteurJeu& f) {
        TObjetCADATE c;
        c.ZCADATE = f.Date(QStringLiteral("ZCADATE"));
        c.ZCADHAB = f.Date(QStringLiteral("ZCADHAB"));
        c.ZCAETSN = f.Texte(QStringLiteral("ZCAETSN")).left(8);
        c.ZCAREGIE = f.Texte(QStringLiteral("ZCAREGIE")).left(10);
        return c;
    });
    return r;
}

namespace {

// The receivable's half of a row; its quarter, date, debit and credit stay at their defaults until
// a due date is joined to it.
struct Fca {
    TObjetReport base;
};

}  // namespace

CreancesJeu LireCreances(const QString& dossier, const QString& etablissement) {
    CreancesJeu jeu;
    // The receivables by number and nature; a number sent twice is refused by the set's coherence,
    // checked after this reading and before anything is stored.
    std::map<std::pair<QString, QString>, Fca> creances;
    {
        LecteurJeu l(dossier, QStringLiteral("FCAREG.DBF"));
        for (int r = 0; r < l.Lignes(); ++r) {
            if (l.Supprimee(r)) continue;
            // Set before any field is read, since the reader takes values from this row and names
            // it in a refusal. Deleted rows are skipped but still count in that row number.
            l.SetLigne(r);
            Fca f;
            TObjetReport& o = f.base;
            o.ETSNUM = l.Texte(QStringLiteral("ETSNUM")).left(8);
            if (o.ETSNUM.trimmed().compare(etablissement.trimmed(), Qt::CaseInsensitive) != 0)
                l.refuser(QStringLiteral("ETSNUM"), QStringLiteral("la créance est d'un autre établissement (%1).").arg(o.ETSNUM));
            // Number and nature are trimmed and cut exactly as in the FLCAREG.DBF loop below; they
            // form the join key, and a difference between the two would silently drop due dates.
            o.CANUM = l.Texte(QStringLiteral("CANUM")).trimmed().left(13);
            if (o.CANUM.isEmpty()) l.refuser(QStringLiteral("CANUM"), QStringLiteral("la créance n'a pas de numéro."));
            o.CAORI = l.Texte(QStringLiteral("CAORI")).left(1);
            if (o.CAORI.isEmpty() || o.CAORI.at(0) < QLatin1Char('1') || o.CAORI.at(0) > QLatin1Char('5'))
                l.refuser(QStringLiteral("CAORI"), QStringLiteral("l'origine « %1 » n'est pas de 1 à 5.").arg(o.CAORI));
            o.C4CODE = l.Texte(QStringLiteral("C4CODE")).trimmed().left(7);
            if (o.C4CODE.isEmpty()) l.refuser(QStringLiteral("C4CODE"), QStringLiteral("la nature de recette manque."));
            o.CAREF = l.Texte(QStringLiteral("CAREF")).left(30);
            o.CARESP = l.Texte(QStringLiteral("CARESP")).left(40);
            o.CAADRESP = l.Texte(QStringLiteral("CAADRESP")).left(40);
            o.CABDRESP = l.Texte(QStringLiteral("CABDRESP")).left(40);
            o.CACORESP = l.Texte(QStringLiteral("CACORESP")).left(32);
            o.CACDPRESP = l.Texte(QStringLiteral("CACDPRESP")).left(5);
            o.CATDEB = l.Montant(QStringLiteral("CATDEB"));
            o.CATCRED = l.Montant(QStringLiteral("CATCRED"));
            o.CAFACTN = l.Texte(QStringLiteral("CAFACTN")).left(13);
            // Counts rows, not map entries: two rows with the same number and nature add 2 here,
            // while emplace keeps the first of them. A receivable without due dates is counted
            // too, yet yields no row in `lignes`.
            ++jeu.nbFcareg;
            creances.emplace(std::make_pair(o.CANUM, o.C4CODE), std::move(f));
        }
    }
    struct Ligne {
        TObjetReport o;
    };
    std::vector<Ligne> lignes;
    {
        LecteurJeu l(dossier, QStringLiteral("FLCAREG.DBF"));
        for (int r = 0; r < l.Lignes(); ++r) {
            if (l.Supprimee(r)) continue;
            l.SetLigne(r);
            const QString canum = l.Texte(QStringLiteral("CANUM")).trimmed().left(13);
            if (canum.isEmpty()) l.refuser(QStringLiteral("CANUM"), QStringLiteral("l'échéance n'a pas de numéro de créance."));
            const QString code = l.Texte(QStringLiteral("C4CODE")).trimmed().left(7);
            const QString trim = l.Texte(QStringLiteral("CATRIM")).trimmed().left(1);
            if (!trim.isEmpty() && !trim.at(0).isDigit())
                l.refuser(QStringLiteral("CATRIM"), QStringLiteral("le trimestre « %1 » n'est pas un chiffre.").arg(trim));
            // Date and amounts are read before the lookup, so a negative amount is refused even on
            // a due date whose receivable was not sent.
            const QDate date = l.Date(QStringLiteral("CADATE"));
            const Currency debit = l.Montant(QStringLiteral("CADEBIT"));
            const Currency credit = l.Montant(QStringLiteral("CACREDIT"));
            const auto it = creances.find({canum, code});
            if (it == creances.end()) continue;  // the join keeps the due dates of a sent receivable only
            Ligne g{it->second.base};
            g.o.CATRIM = trim.isEmpty() ? QStringLiteral("0") : trim;
            g.o.CADATE = date;
            g.o.CADEBIT = debit;
            g.o.CACREDIT = credit;
            lignes.push_back(std::move(g));
        }
    }
    // Stable, so the due dates of one receivable keep the order of the file.
    std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) {
        if (a.o.C4CODE != b.o.C4CODE) return a.o.C4CODE < b.o.C4CODE;
        if (a.o.CAREF != b.o.CAREF) return a.o.CAREF < b.o.CAREF;
        return a.o.CANUM < b.o.CANUM;
    });
    // Identical rows are one due date: after the sort they sit in the same run of their number.
    jeu.lignes.reserve(lignes.size());
    for (Ligne& g : lignes) {
        bool double_ = false;
        // Walks back over the rows already kept while the number is the same, comparing whole
        // rows. Number 12 with quarter 1 at 100, sent twice, is kept once; the same number with
        // quarter 2 differs and stays.
        for (auto it = jeu.lignes.rbegin(); it != jeu.lignes.rend() && it->CANUM == g.o.CANUM; ++it)
            if (*it == g.o) double_ = true;
        if (!double_) jeu.lignes.push_back(std::move(g.o));
    }
    return jeu;
}

}  // namespace qor::vavuv::receptions
