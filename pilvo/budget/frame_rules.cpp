/*
 * Applies the rules on the lines of an imputation list: totals, overrun tests, a single account
 * for all, and the queries for the accounts those lines can take. Both account queries start from
 * `collecter`, which turns the list, or the list with a line changed, into service, domain and
 * activity codes. They read the compatibility table for those codes and write a SELECT on the
 * accounts, returned with its bound values and not run here. They share `conditionCapital` and
 * `selectionComptes`, and each pushes the ETAB value the shared SELECT needs.
 */
#include "pilvo/budget/frame_rules.h"

#include <QSet>
#include <algorithm>
#include <vector>

#include "framework/message_dialog.h"

namespace qor::pilvo::budget {

Currency TotalLignesVivantes(const TImputationList& lignes) {
    Currency t;
    for (int i = 0; i < lignes.Count(); ++i)
        if (lignes.GetLigne(i).Etat() != isDeleted) t += lignes.GetLigne(i).Montant();
    return t;
}

int NbLignesVivantes(const TImputationList& lignes) {
    int n = 0;
    for (int i = 0; i < lignes.Count(); ++i)
        if (lignes.GetLigne(i).Etat() != isDeleted) ++n;
    return n;
}

namespace {

struct LigneCodes {
    QString service, domaine, activite;
};

// The lines the account must suit: all of them, or, when a line is being changed to a new domain
// and activity, the others plus the new pair.
std::vector<LigneCodes> collecter(const TImputationList& lignes, QString nouveauDomaine, QString nouvelleActivite,
                                  const QString& ancienDomaine, const QString& ancienneActivite, bool etoileVide) {
    // On request "*" counts as no code, so a pair of two stars means that no line is being
    // changed.
    if (etoileVide) {
        if (nouveauDomaine == QLatin1String("*")) nouveauDomaine.clear();
        if (nouvelleActivite == QLatin1String("*")) nouvelleActivite.clear();
    }
    std::vector<LigneCodes> r;
    const bool nouveau = !nouveauDomaine.isEmpty() || !nouvelleActivite.isEmpty();
    // With half a pair the list comes back empty: `GetComptesSQL` then falls to its unreserved
    // accounts and `GetComptesListeSQL` sets no prefix condition.
    if (nouveau && (nouveauDomaine.isEmpty() || nouvelleActivite.isEmpty())) return r;
    for (int i = 0; i < lignes.Count(); ++i) {
        const auto& l = lignes.GetLigne(i);
        if (nouveau && (l.codeDomaine == ancienDomaine || l.codeActivite == ancienneActivite)) continue;
        r.push_back({l.codeService, l.codeDomaine, l.codeActivite});
    }
    if (nouveau) {
        const QString service = lignes.Count() > 0 ? lignes.GetLigne(0).codeService : QString();
        r.push_back({service, nouveauDomaine, nouvelleActivite});
    }
    return r;
}

bool commencePar(const QString& code, const char* prefixe) {
    const QString t = code.trimmed();
    return t.size() > 4 && t.startsWith(QLatin1String(prefixe));
}

// " IN (:P0, :P1...)" with the values bound.
QString listeLiee(const QString& nom, const QStringList& valeurs, db::NamedValues& liees) {
    QStringList noms;
    // "D" with two values gives " IN (:D0, :D1)". No value would give " IN ()", which SQL refuses,
    // so the list must not be empty.
    for (int i = 0; i < valeurs.size(); ++i) {
        const QString n = nom + QString::number(i);
        noms << QLatin1Char(':') + n;
        liees.push_back({n, valeurs.at(i)});
    }
    return QStringLiteral(" IN (") + noms.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A service of type Z gets the accounts whose OPERATION_EN_CAPITAL is 'O'; whatever else the
// lookup gives leads to 'N'. The value goes into `v`, so `v` must be the list bound with the
// returned text.
QString conditionCapital(db::Connection& c, const QString& etabId, const QString& service, db::NamedValues& v) {
    const QString type = db::ScalarString(c,
                                          QStringLiteral("SELECT TYPE_SERVICE FROM SERVICES_REFERENCES "
                                                         "WHERE CODE = :CODE AND ETABLISSEMENT_ID = :ETAB"),
                                          {{QStringLiteral("CODE"), service}, {QStringLiteral("ETAB"), etabId}});
    v.push_back({QStringLiteral("CAPITAL"), type == QLatin1String("Z") ? QStringLiteral("O") : QStringLiteral("N")});
    return QStringLiteral(" AND CR.OPERATION_EN_CAPITAL = :CAPITAL");
}

// The establishment test sits in the ON and not in a WHERE, so reference accounts with no account
// in the establishment remain, with -1 as COMPTE_ID. Callers bind :ETAB.
QString selectionComptes() {
    return QStringLiteral(
        "SELECT IFNULL(C.COMPTE_ID, -1) AS COMPTE_ID, CR.NUMERO, CR.LIBELLE, CR.COMPTE_REFERENCE_ID, CR.RESERVE, "
        "CR.OPERATION_EN_CAPITAL FROM COMPTES_REFERENCES CR LEFT JOIN COMPTES C "
        "ON C.COMPTE_REFERENCE_ID = CR.COMPTE_REFERENCE_ID AND C.ETABLISSEMENT_ID = :ETAB ");
}

}  // namespace

// The amount already held by the line is given back before the new one is taken: with 500
// available, 200 before and 300 now, 500 + 200 - 300 gives 400. A line not found in `precedentes`
// has nothing to give back. When `courante` carries a nonzero available amount, that figure and
// its own amount replace the picker's and the earlier line's.
Currency DisponibleApresSaisie(const TImputationList& precedentes, const TUneLigneImputation& courante,
                               Currency disponiblePicker, Currency montant) {
    const int i = precedentes.ChercherLigne(courante.codeService, courante.codeDomaine, courante.codeActivite, {}, false);
    if (i < 0) return disponiblePicker - montant;
    if (!courante.Disponible().isZero()) return courante.Disponible() + courante.Montant() - montant;
    return disponiblePicker + precedentes.GetLigne(i).Montant() - montant;
}

// Reaching the limit exactly is no overrun: with 100 available and 50 on the earlier line, 150
// passes and 151 does not. The earlier amount counts just for a modification whose line is found.
bool DepassementSaisie(const TImputationList& precedentes, bool modification, const QString& service,
                       const QString& domaine, const QString& activite, const QString& compte,
                       Currency disponiblePicker, Currency montant) {
    Currency precedent;
    if (modification) {
        const int i = precedentes.ChercherLigne(service, domaine, activite, compte, false);
        if (i >= 0) precedent = precedentes.GetLigne(i).Montant();
    }
    return montant > disponiblePicker + precedent;
}

// The first live line sets the account the others must match exactly; the first difference warns
// the user and stops. A list without live lines passes.
bool ControleComptes(const TImputationList& lignes) {
    bool premier = true;
    QString compte;
    for (int i = 0; i < lignes.Count(); ++i) {
        const auto& l = lignes.GetLigne(i);
        if (l.Etat() == isDeleted) continue;
        if (premier) {
            compte = l.codeCompte;
            premier = false;
        } else if (l.codeCompte != compte) {
            MessageDlgQOR(QStringLiteral("Un compte d'imputation est incorrect. Vous devez supprimer la ligne "
                                         "d'imputation et la recréer.\r\n( Tous les comptes des imputations doivent "
                                         "être identiques)."),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
    }
    return true;
}

// With `toutes`, tells whether all lines begin with the prefix; without it, whether at least one
// does. An empty list gives false to both.
bool ActivitesPrefixees(const TImputationList& lignes, const QString& prefixe, bool toutes) {
    if (lignes.Count() == 0) return false;
    for (int i = 0; i < lignes.Count(); ++i) {
        const bool commence = lignes.GetLigne(i).codeActivite.startsWith(prefixe);
        if (toutes && !commence) return false;
        if (!toutes && commence) return true;
    }
    return toutes;
}

// Writes to deleted lines as well and leaves one code everywhere, which is what `ControleComptes`
// tests. On an empty list the preselected account stays as it was.
void AffecterCompte(TImputationList& lignes, int compteId, const QString& codeCompte) {
    if (lignes.Count() == 0) return;
    for (int i = 0; i < lignes.Count(); ++i) {
        lignes.GetLigne(i).compteId = compteId;
        lignes.GetLigne(i).codeCompte = codeCompte;
    }
    lignes.comptePreselectionneId = compteId;
    lignes.codeComptePreselectionne = codeCompte;
}

// Finds the first activity prefix that splits the list, carried by some lines and not by others;
// an empty result means no split. Lines "0CINT1" and "1ABC" give "0CINT" unless an earlier
// candidate splits them.
QString GetActivitesDepense(db::Connection& c, const TImputationList& lignes) {
    if (lignes.Count() <= 1) return {};
    QStringList candidats;
    auto q = db::OpenStatement(c, QStringLiteral("SELECT DISTINCT ACTIVITE FROM DOMAINES_ACTIVITES_COMPTES "
                                                 "WHERE UTILISATION = 'D' AND DOMAINE <> 'OP-N-1'"));
    for (q->First(); !q->Eof(); q->Next()) candidats << q->Fields(0).AsString();
    candidats << QStringLiteral("0CINT") << QStringLiteral("0DENR");
    for (const QString& cand : candidats) {
        if (cand.isEmpty()) continue;
        if (ActivitesPrefixees(lignes, cand, false) && !ActivitesPrefixees(lignes, cand, true)) return cand;
    }
    return {};
}

// Expense side. An empty `sql` in the result means that the lines share no account and the user
// has been told so; test for it before running the query.
RequeteComptes GetComptesSQL(db::Connection& c, const QString& etabId, const TImputationList& lignes,
                             const QString& service, const QString& nouveauDomaine, const QString& nouvelleActivite,
                             const QString& ancienDomaine, const QString& ancienneActivite) {
    RequeteComptes r;
    const auto collectees = collecter(lignes, nouveauDomaine, nouvelleActivite, ancienDomaine, ancienneActivite, false);
    bool cint = false, denr = false;
    for (const auto& l : collectees) cint = cint || commencePar(l.activite, "0CINT");
    // The service tested is that of the first collected line, not the `service` argument, which
    // serves the capital condition.
    if (!collectees.empty() && collectees.front().service.trimmed() == QLatin1String("SRH"))
        for (const auto& l : collectees) denr = denr || commencePar(l.activite, "0DENR");

    // The reserve of the lines' domains.
    int reserves = 0;
    bool unDomaineN = false;
    QStringList domaines;
    for (const auto& l : collectees)
        if (!domaines.contains(l.domaine)) domaines << l.domaine;
    if (!domaines.isEmpty()) {
        db::NamedValues v{{QStringLiteral("ETAB"), etabId}};
        const QString in = listeLiee(QStringLiteral("D"), domaines, v);
        auto q = db::OpenStatement(
            c, QStringLiteral("SELECT code, reserve FROM domaines WHERE etablissement_id = :ETAB AND code") + in, v);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString reserve = q->Fields(1).IsNull() ? QString() : q->Fields(1).AsString();
            // A NULL reserve is read as an empty text and so counts as reserved.
            if (reserve == QLatin1String("N"))
                unDomaineN = true;
            else
                ++reserves;
        }
    }

    r.valeurs.push_back({QStringLiteral("ETAB"), etabId});
    QString conditions = QStringLiteral("WHERE IFNULL(CR.UTILISATION, ' ') <> 'R'");
    if (reserves == 0) {
        conditions += QStringLiteral(" AND CR.RESERVE = 'N'");
    } else {
        // The account prefixes every reserved domain's compatibility rows share.
        db::NamedValues v;
        // `reserves` above zero implies at least one collected line, so the OR list is never
        // empty. The activity is cut or padded to five characters: "0CINT12" is looked up as
        // "0CINT", "0CI" as "0CI" and two blanks.
        QStringList paires;
        for (int i = 0; i < static_cast<int>(collectees.size()); ++i) {
            const QString d = QStringLiteral("CD%1").arg(i), a = QStringLiteral("CA%1").arg(i);
            paires << QStringLiteral("(DAC.DOMAINE = :%1 AND DAC.ACTIVITE = :%2)").arg(d, a);
            v.push_back({d, collectees[i].domaine});
            v.push_back({a, collectees[i].activite.left(5).leftJustified(5, QLatin1Char(' '))});
        }
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT MAX(T.COMPTE) AS PREFIXE, COUNT(*) AS NB FROM (SELECT DISTINCT DAC.DOMAINE, "
                           "DAC.ACTIVITE, DAC.COMPTE, CR.NUMERO FROM DOMAINES_ACTIVITES_COMPTES DAC "
                           "JOIN COMPTES_REFERENCES CR ON CR.NUMERO LIKE CONCAT(DAC.COMPTE, '%') "
                           "AND IFNULL(CR.UTILISATION, ' ') <> 'R' WHERE ") +
                paires.join(QStringLiteral(" OR ")) + QStringLiteral(") T GROUP BY T.NUMERO"),
            v);
        QStringList communs;
        // NB counts the compatibility rows that reach one account number. With two reserved
        // domains, a number reached by a row of each has NB 2 and its prefix is kept; reached by
        // one row it has NB 1 and is dropped.
        for (q->First(); !q->Eof(); q->Next())
            if (q->Fields(1).AsInteger() == reserves && !communs.contains(q->Fields(0).AsString()))
                communs << q->Fields(0).AsString();
        // A single line without a common prefix gets no warning and goes on without the prefix
        // condition.
        if (communs.isEmpty() && lignes.Count() > 1) {
            MessageDlgQOR(QStringLiteral("Aucun compte commun n'est compatible avec les domaines et activités des "
                                         "différentes lignes d'imputation proposées. Vous devez supprimer une ou "
                                         "plusieurs lignes d'imputation."),
                          mtWarning, mbOKOnly, 0);
            return {};
        }
        QStringList ou;
        for (int i = 0; i < communs.size(); ++i) {
            const QString n = QStringLiteral("COMMUN%1").arg(i);
            ou << QStringLiteral("CR.NUMERO LIKE CONCAT(:%1, '%')").arg(n);
            r.valeurs.push_back({n, communs.at(i)});
        }
        if (!ou.isEmpty()) conditions += QStringLiteral(" AND (") + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        if (unDomaineN) conditions += QStringLiteral(" AND CR.RESERVE = 'N'");
    }
    conditions += conditionCapital(c, etabId, service, r.valeurs);
    // One activity in 0CINT confines the whole list to accounts in 6588; without any, those
    // accounts are withheld.
    conditions += cint ? QStringLiteral(" AND CR.NUMERO LIKE '6588%'") : QStringLiteral(" AND CR.NUMERO NOT LIKE '6588%'");
    if (denr) conditions += QStringLiteral(" AND CR.NUMERO LIKE '6011%'");
    r.sql = selectionComptes() + conditions + QStringLiteral(" ORDER BY CR.NUMERO");
    return r;
}

// Each line adds the prefixes its codes allow, so the result is the union over the lines, where
// `GetComptesSQL` asks for prefixes in common. A line with neither domain nor activity adds
// nothing.
RequeteComptes GetComptesListeSQL(db::Connection& c, const QString& etabId, const TImputationList& lignes,
                                  const QString& service, const QString& nouveauDomaine,
                                  const QString& nouvelleActivite, const QString& ancienDomaine,
                                  const QString& ancienneActivite) {
    RequeteComptes r;
    const auto collectees = collecter(lignes, nouveauDomaine, nouvelleActivite, ancienDomaine, ancienneActivite, true);
    QStringList prefixes;
    for (const auto& l : collectees) {
        if (l.domaine.isEmpty() && l.activite.isEmpty()) continue;
        db::NamedValues v;
        QString sql = QStringLiteral("SELECT DISTINCT COMPTE FROM domaines_activites_comptes WHERE UTILISATION <> 'D'");
        if (!l.domaine.isEmpty()) {
            sql += QStringLiteral(" AND DOMAINE = :DOMAINE");
            v.push_back({QStringLiteral("DOMAINE"), l.domaine});
        }
        if (!l.activite.isEmpty()) {
            sql += QStringLiteral(" AND ACTIVITE = :ACTIVITE");
            v.push_back({QStringLiteral("ACTIVITE"), l.activite.left(5)});
        }
        auto q = db::OpenStatement(c, sql, v);
        for (q->First(); !q->Eof(); q->Next())
            if (!prefixes.contains(q->Fields(0).AsString())) prefixes << q->Fields(0).AsString();
    }
    // Longest first, so that a prefix is compared with the longer ones already kept: 70, 706 and
    // 74 are sorted 706, 70, 74; 70 is dropped since 706 begins with it, leaving 706 and 74.
    std::stable_sort(prefixes.begin(), prefixes.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList gardes;
    for (const QString& p : prefixes) {
        const bool couvert = std::any_of(gardes.begin(), gardes.end(), [&](const QString& g) { return g.startsWith(p); });
        if (!couvert) gardes << p;
    }
    r.valeurs.push_back({QStringLiteral("ETAB"), etabId});
    // IFNULL keeps accounts whose UTILISATION is NULL, which a bare <> would drop.
    QString conditions = QStringLiteral("WHERE IFNULL(CR.UTILISATION, ' ') <> 'D'");
    QStringList ou;
    for (int i = 0; i < gardes.size(); ++i) {
        const QString n = QStringLiteral("PREFIXE%1").arg(i);
        ou << QStringLiteral("CR.NUMERO LIKE CONCAT(:%1, '%')").arg(n);
        r.valeurs.push_back({n, gardes.at(i)});
    }
    // No prefix found means no prefix condition, not an empty result.
    if (!ou.isEmpty()) conditions += QStringLiteral(" AND (") + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    conditions += conditionCapital(c, etabId, service, r.valeurs);
    r.sql = selectionComptes() + conditions + QStringLiteral(" ORDER BY CR.NUMERO");
    return r;
}

}  // namespace qor::pilvo::budget
