// The receivables still to collect carried into the new year: each with its current version moved
// onto the new-year counterpart of its account (pending when no counterpart may carry receivables),
// its litigation editions and the external revenue it was invoiced from; the subdivisions the user
// chose to keep re-created under the former account first.
#include <QHash>
#include <QSet>

#include "framework/main_data_module.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

db::Value texteOuNul(const db::Field& f) { return f.IsNull() ? db::Value() : db::Value(Droite(f.AsString())); }
db::Value valeurOuNul(const db::Field& f) { return f.IsNull() ? db::Value() : ValeurChamp(f); }

struct CompteNouveau {
    std::int64_t id = 0, reference = 0;
};

struct CompteAncien {
    QString etablissement, numero;
    std::int64_t reference = 0;
    bool subdivise = false;
};

}  // namespace

QString RemplacerRacine(const QString& numero, const QString& ancienneRacine, const QString& nouvelleRacine) {
    return nouvelleRacine + numero.mid(ancienneRacine.size());
}

void TdmAssistBasculementLedrin::SubdivCompteExAnt(const QString& etablissement, const QString& courant,
                                                   const QString& ancien) {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertCompteCG"));
    auto sub = db::OpenStatement(ConnexionPour(QStringLiteral("qrSubdivOLD")),
                                 QStringLiteral("SELECT C.NUMERO, C.LIBELLE FROM COMPTES_CG C JOIN COMPTES_REFERENCES_PLAN R ON "
                                                "R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :e AND "
                                                "C.SUBDIVISION = 'O' AND R.NUMERO = :n ORDER BY R.NUMERO, C.NUMERO"),
                                 {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), courant}});
    if (sub->Eof()) return;
    std::int64_t reference = 0, racine = 0;
    // Without the former account's root in the new year, no subdivision is made.
    if (!CompteCGNouvBase(etablissement, ancien + QLatin1Char('0'), reference, racine)) return;
    for (sub->First(); !sub->Eof(); sub->Next()) {
        const QString numero = RemplacerRacine(Droite(sub->Fields(0).AsString()), courant, ancien);
        std::int64_t r = 0, id = 0;
        if (CompteCGNouvBase(etablissement, numero, r, id)) continue;
        id = annee_.Main().GetNewId();
        MaxIdCopie = std::max(MaxIdCopie, id);
        const QString libelle = Droite(sub->Fields(1).AsString());
        db::Run(nouvelle,
                QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, COMPTE_LIAISON, "
                               "NUMERO, LIBELLE, SUBDIVISION, CLASSE) VALUES (:id, :e, :r, NULL, :n, :l, 'O', :c)"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("r"), static_cast<long long>(reference)},
                 {QStringLiteral("n"), numero},
                 {QStringLiteral("l"), libelle},
                 {QStringLiteral("c"), numero.left(1)}});
    }
}

void TdmAssistBasculementLedrin::MAJCreances(const std::vector<TCptesSubdivises>& subdivisions) {
    for (const TCptesSubdivises& s : subdivisions)
        if (s.Reconduire == QLatin1String("Oui")) SubdivCompteExAnt(s.Etablissement, s.CompteExEnCours, s.CompteExAnt);

    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrCreancesOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertCreance"));

    // What the correspondence reads, once: the new accounts, the references that may carry
    // receivables, the previous accounts and plan, the previous non-subdivided CREAG accounts.
    QHash<QString, CompteNouveau> nouveaux;
    {
        auto q = db::OpenStatement(nouvelle, QStringLiteral("SELECT ETABLISSEMENT_ID, NUMERO, COMPTE_CG_ID, COMPTE_REFERENCE_ID "
                                                            "FROM COMPTES_CG"));
        for (q->First(); !q->Eof(); q->Next())
            nouveaux.insert(Droite(q->Fields(0).AsString()) + QLatin1Char('|') + Droite(q->Fields(1).AsString()),
                            {q->Fields(2).AsLargeInt(), q->Fields(3).AsLargeInt()});
    }
    QSet<std::int64_t> creet, creag;
    {
        auto q = db::OpenStatement(nouvelle, QStringLiteral("SELECT COMPTE_REFERENCE_ID, AUTORISATION_ID FROM AUTORISE_COMPTE "
                                                            "WHERE AUTORISATION_ID IN ('CREET', 'CREAG')"));
        for (q->First(); !q->Eof(); q->Next())
            (q->Fields(1).AsString() == QLatin1String("CREET") ? creet : creag).insert(q->Fields(0).AsLargeInt());
    }
    const QString agence = Droite(db::ScalarString(
        ancienne, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = AGENCE_ID "
                                 "ORDER BY LETTRE_ENCAISSEMENTS <> 'A', ETABLISSEMENT_ID")));
    QHash<std::int64_t, CompteAncien> anciens;
    if (NomenclatureReference) {
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, COMPTE_REFERENCE_ID, "
                                                            "SUBDIVISION FROM COMPTES_CG"));
        for (q->First(); !q->Eof(); q->Next())
            anciens.insert(q->Fields(0).AsLargeInt(),
                           {Droite(q->Fields(1).AsString()), Droite(q->Fields(2).AsString()), q->Fields(3).AsLargeInt(),
                            q->Fields(4).AsString() == QLatin1String("O")});
    }
    // The number of the reference account each previous reference continues.
    QHash<std::int64_t, QString> numeroExAnt;
    {
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT R.COMPTE_REFERENCE_ID, X.NUMERO FROM COMPTES_REFERENCES_PLAN R "
                                                            "JOIN COMPTES_REFERENCES_PLAN X ON X.COMPTE_REFERENCE_ID = "
                                                            "R.COMPTE_EX_ANT"));
        for (q->First(); !q->Eof(); q->Next()) numeroExAnt.insert(q->Fields(0).AsLargeInt(), Droite(q->Fields(1).AsString()));
    }
    struct LigneCreag {
        std::int64_t reference, exAnt;
        QString numero;
    };
    std::vector<LigneCreag> listeCreag;
    {
        auto q = db::OpenStatement(
            ancienne,
            QStringLiteral("SELECT C.COMPTE_REFERENCE_ID, COALESCE(R.COMPTE_EX_ANT, 0), C.NUMERO FROM COMPTES_CG C JOIN "
                           "COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID JOIN AUTORISE_COMPTE A ON "
                           "A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'CREAG' WHERE "
                           "C.SUBDIVISION <> 'O' GROUP BY C.COMPTE_REFERENCE_ID, R.COMPTE_EX_ANT, C.NUMERO ORDER BY C.NUMERO"));
        for (q->First(); !q->Eof(); q->Next())
            listeCreag.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsLargeInt(), Droite(q->Fields(2).AsString())});
    }
    auto premiereCreag = [&](std::int64_t reference) -> const LigneCreag* {
        for (const LigneCreag& l : listeCreag)
            if (l.reference == reference) return &l;
        return nullptr;
    };
    // The new-year account a previous account's receivables go onto; 0 when none may carry them.
    auto correspondant = [&](std::int64_t compte) -> std::int64_t {
        const auto a = anciens.constFind(compte);
        if (a == anciens.constEnd()) return 0;
        QString numero;
        bool ligne = false;
        for (const TCptesSubdivises& s : subdivisions) {
            if (s.CompteExEnCoursId != a->reference || s.Etablissement != a->etablissement) continue;
            numero = s.Reconduire != QLatin1String("Oui") ? s.CompteExAnt + QLatin1Char('0')
                                                          : RemplacerRacine(a->numero, s.CompteExEnCours, s.CompteExAnt);
            ligne = true;
            break;
        }
        if (!ligne) numero = numeroExAnt.value(a->reference, a->numero);
        auto trouve = nouveaux.constFind(a->etablissement + QLatin1Char('|') + numero);
        if (trouve == nouveaux.constEnd() && !a->subdivise && !listeCreag.empty()) {
            QString n = a->numero;
            if (const LigneCreag* l = premiereCreag(a->reference)) {
                n = l->numero + QLatin1Char('0');
                if (l->exAnt)
                    if (const LigneCreag* x = premiereCreag(l->exAnt)) n = x->numero + QLatin1Char('0');
            }
            trouve = nouveaux.constFind(a->etablissement + QLatin1Char('|') + n);
        }
        if (trouve == nouveaux.constEnd()) return 0;
        const bool autorise = creet.contains(trouve->reference) || (a->etablissement == agence && creag.contains(trouve->reference));
        return autorise ? trouve->id : 0;
    };

    // The external revenues of the receivables, by establishment, exercise and invoice.
    QHash<QString, std::int64_t> recettesExt;
    {
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT ETABLISSEMENT_ID, EXERCICE, FACTURE, RECETTE_EXT_RECEPT_ID "
                                                            "FROM RECETTES_EXT_RECEPTIONNEES ORDER BY RECETTE_EXT_RECEPT_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            const QString cle = Droite(q->Fields(0).AsString()) + QLatin1Char('|') + q->Fields(1).AsString() + QLatin1Char('|') +
                                Droite(q->Fields(2).AsString());
            if (!recettesExt.contains(cle)) recettesExt.insert(cle, q->Fields(3).AsLargeInt());
        }
    }
    const QSet<QString> soldees(CreancesSoldees.begin(), CreancesSoldees.end());

    auto insCreance = db::NewStatement(
        nouvelle, QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, TRIMESTRE_ID, "
                                 "OPERATION_BUDGETAIRE_ID, NUMERO, EN_ATTENTE, DATE_CREANCE, ORIGINE, NATURE, EXERCICE, "
                                 "COMPTE_RECEPTIONNE, NUMERO_ELEVE, BORDEREAU, ORDRE, NUMERO_SAISIE, MONTANT_REALISE, FACTURE, "
                                 "ANNEE_SCOLAIRE, ETAB_ELEVE, CONVENTION) VALUES (:id, NULL, :e, :t, NULL, :n, :att, :d, :o, "
                                 ":nat, :ex, :cr, :el, :b, :ord, :ns, :mr, :f, :as, :ee, :conv)"));
    auto insVersion = db::NewStatement(
        nouvelle, QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, COMPTE_CG_ID, CREANCE_ID, RECEPTION_ID, "
                                 "ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL, REFERENCE, DIVISION_ELEVE, DELAI, DEBITEUR, "
                                 "ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, NO_VERSION, RECETTE_EXT_RECEPT_ID, CONSTATATION, "
                                 "DATE_PAIEMENT, COMMENTAIRE, AVENANT, FIN_CONVENTION) VALUES (:id, :c, :cr, NULL, :an, 'N', :dv, "
                                 ":mt, :ref, :div, :del, :deb, :a1, :a2, :cp, :v, :no, :rx, :cons, :dp, :com, :av, :fin)"));
    auto insRecette = db::NewStatement(
        nouvelle,
        QStringLiteral("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, OPERATION_BUDGETAIRE_ID, "
                       "ETABLISSEMENT_ID, EXERCICE, AVOIR, SERVICE, DOMAINE, ACTIVITE, COMPTE_CL7, COMPTE_CL4, MONTANT, DEBITEUR, "
                       "ADRESSE, CODE_POSTAL, VILLE) SELECT :id, :f, NULL, :e, :ex, :av, :s, :dom, :act, :c7, :c4, :m, :deb, "
                       ":adr, :cp, :v FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM RECETTES_EXT_RECEPTIONNEES WHERE "
                       "RECETTE_EXT_RECEPT_ID = :id2)"));

    // The receivables with their current version, read in one pass.
    auto q = db::OpenStatement(
        ancienne,
        QStringLiteral("SELECT C.CREANCE_ID, C.ETABLISSEMENT_ID, C.TRIMESTRE_ID, C.NUMERO, C.DATE_CREANCE, C.ORIGINE, C.NATURE, "
                       "C.EXERCICE, C.COMPTE_RECEPTIONNE, C.NUMERO_ELEVE, C.BORDEREAU, C.ORDRE, C.NUMERO_SAISIE, "
                       "C.MONTANT_REALISE, C.FACTURE, C.ANNEE_SCOLAIRE, C.ETAB_ELEVE, C.CONVENTION, "
                       "V.VERSION_CREANCE_ID, V.COMPTE_CG_ID, V.ANNULEE, V.DATE_VERSION, V.MONTANT_TOTAL, V.REFERENCE, "
                       "V.DIVISION_ELEVE, V.DELAI, V.DEBITEUR, V.ADRESSE_1, V.ADRESSE_2, V.CODE_POSTAL, V.VILLE, V.NO_VERSION, "
                       "V.RECETTE_EXT_RECEPT_ID, V.CONSTATATION, V.DATE_PAIEMENT, V.COMMENTAIRE, V.AVENANT, V.FIN_CONVENTION "
                       "FROM CREANCES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND "
                       "E.COMPTA_GENE = 'O' JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = (SELECT MIN(W.VERSION_CREANCE_ID) "
                       "FROM VERSIONS_CREANCES W WHERE W.CREANCE_ID = C.CREANCE_ID AND W.ARCHIVE = 'N' AND W.ANNULEE = 'N') "
                       "WHERE C.MONTANT_REALISE <> V.MONTANT_TOTAL ORDER BY C.CREANCE_ID"));
    std::vector<std::int64_t> portees;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = q->Fields(0).AsLargeInt();
        if (soldees.contains(QString::number(id))) continue;
        const QString etab = Droite(q->Fields(1).AsString());
        const std::int64_t compteAncien = q->Fields(19).IsNull() ? 0 : q->Fields(19).AsLargeInt();
        const std::int64_t compte = NomenclatureReference ? correspondant(compteAncien) : 0;
        const bool enAttente = compte == 0;
        db::Value recu = texteOuNul(q->Fields(8));
        if (enAttente) {
            const auto a = anciens.constFind(compteAncien);
            if (a != anciens.constEnd() && a->etablissement == etab && !a->numero.isEmpty()) recu = a->numero;
        }
        QString eleve = Droite(q->Fields(9).AsString());
        if (eleve.size() == 7) eleve = eleve.mid(2);
        const QString facture = Droite(q->Fields(14).AsString());
        // The external revenue the receivable was invoiced from goes in before it.
        std::int64_t recetteCarried = 0;
        if (!facture.isEmpty()) {
            const std::int64_t rx =
                recettesExt.value(etab + QLatin1Char('|') + q->Fields(7).AsString() + QLatin1Char('|') + facture, 0);
            if (rx) {
                auto r = db::OpenStatement(ancienne,
                                           QStringLiteral("SELECT FACTURE, AVOIR, SERVICE, DOMAINE, ACTIVITE, COMPTE_CL7, "
                                                          "COMPTE_CL4, MONTANT, DEBITEUR, ADRESSE, CODE_POSTAL, VILLE FROM "
                                                          "RECETTES_EXT_RECEPTIONNEES WHERE RECETTE_EXT_RECEPT_ID = :id"),
                                           {{QStringLiteral("id"), static_cast<long long>(rx)}});
                db::Bind(*insRecette, {{QStringLiteral("id"), static_cast<long long>(rx)},
                                       {QStringLiteral("id2"), static_cast<long long>(rx)},
                                       {QStringLiteral("f"), Droite(r->Fields(0).AsString())},
                                       {QStringLiteral("e"), etab},
                                       {QStringLiteral("ex"), valeurOuNul(q->Fields(7))},
                                       {QStringLiteral("av"), valeurOuNul(r->Fields(1))},
                                       {QStringLiteral("s"), texteOuNul(r->Fields(2))},
                                       {QStringLiteral("dom"), texteOuNul(r->Fields(3))},
                                       {QStringLiteral("act"), texteOuNul(r->Fields(4))},
                                       {QStringLiteral("c7"), texteOuNul(r->Fields(5))},
                                       {QStringLiteral("c4"), texteOuNul(r->Fields(6))},
                                       {QStringLiteral("m"), r->Fields(7).AsCurrency()},
                                       {QStringLiteral("deb"), texteOuNul(r->Fields(8))},
                                       {QStringLiteral("adr"), texteOuNul(r->Fields(9))},
                                       {QStringLiteral("cp"), texteOuNul(r->Fields(10))},
                                       {QStringLiteral("v"), texteOuNul(r->Fields(11))}});
                insRecette->ExecSQL();
                MaxIdCopie = std::max(MaxIdCopie, rx);
                recetteCarried = rx;
            }
        }
        MaxIdCopie = std::max(MaxIdCopie, id);
        db::Bind(*insCreance, {{QStringLiteral("id"), static_cast<long long>(id)},
                               {QStringLiteral("e"), etab},
                               {QStringLiteral("t"), valeurOuNul(q->Fields(2))},
                               {QStringLiteral("n"), texteOuNul(q->Fields(3))},
                               {QStringLiteral("att"), enAttente ? QStringLiteral("O") : QStringLiteral("N")},
                               {QStringLiteral("d"), valeurOuNul(q->Fields(4))},
                               {QStringLiteral("o"), valeurOuNul(q->Fields(5))},
                               {QStringLiteral("nat"), texteOuNul(q->Fields(6))},
                               {QStringLiteral("ex"), valeurOuNul(q->Fields(7))},
                               {QStringLiteral("cr"), recu},
                               {QStringLiteral("el"), q->Fields(9).IsNull() ? db::Value() : db::Value(eleve)},
                               {QStringLiteral("b"), valeurOuNul(q->Fields(10))},
                               {QStringLiteral("ord"), valeurOuNul(q->Fields(11))},
                               {QStringLiteral("ns"), valeurOuNul(q->Fields(12))},
                               {QStringLiteral("mr"), q->Fields(13).AsCurrency()},
                               {QStringLiteral("f"), facture.isEmpty() ? db::Value() : db::Value(facture)},
                               {QStringLiteral("as"), texteOuNul(q->Fields(15))},
                               {QStringLiteral("ee"), texteOuNul(q->Fields(16))},
                               {QStringLiteral("conv"), texteOuNul(q->Fields(17))}});
        insCreance->ExecSQL();
        const std::int64_t version = q->Fields(18).AsLargeInt();
        // The version keeps its external revenue only when that revenue came along with it.
        const std::int64_t rxVersion = q->Fields(32).IsNull() ? 0 : q->Fields(32).AsLargeInt();
        db::Bind(*insVersion, {{QStringLiteral("id"), static_cast<long long>(version)},
                               {QStringLiteral("c"), compte ? db::Value(static_cast<long long>(compte)) : db::Value()},
                               {QStringLiteral("cr"), static_cast<long long>(id)},
                               {QStringLiteral("an"), Droite(q->Fields(20).AsString())},
                               {QStringLiteral("dv"), valeurOuNul(q->Fields(21))},
                               {QStringLiteral("mt"), q->Fields(22).AsCurrency()},
                               {QStringLiteral("ref"), texteOuNul(q->Fields(23))},
                               {QStringLiteral("div"), texteOuNul(q->Fields(24))},
                               {QStringLiteral("del"), valeurOuNul(q->Fields(25))},
                               {QStringLiteral("deb"), texteOuNul(q->Fields(26))},
                               {QStringLiteral("a1"), texteOuNul(q->Fields(27))},
                               {QStringLiteral("a2"), texteOuNul(q->Fields(28))},
                               {QStringLiteral("cp"), texteOuNul(q->Fields(29))},
                               {QStringLiteral("v"), texteOuNul(q->Fields(30))},
                               {QStringLiteral("no"), valeurOuNul(q->Fields(31))},
                               {QStringLiteral("rx"), rxVersion > 0 && rxVersion == recetteCarried
                                                          ? db::Value(static_cast<long long>(rxVersion))
                                                          : db::Value()},
                               {QStringLiteral("cons"), valeurOuNul(q->Fields(33))},
                               {QStringLiteral("dp"), valeurOuNul(q->Fields(34))},
                               {QStringLiteral("com"), texteOuNul(q->Fields(35))},
                               {QStringLiteral("av"), valeurOuNul(q->Fields(36))},
                               {QStringLiteral("fin"), texteOuNul(q->Fields(37))}});
        insVersion->ExecSQL();
        MaxIdCopie = std::max(MaxIdCopie, version);
        portees.push_back(id);
    }
    q.reset();

    // The litigation editions of the receivables carried; a letter the new year does not hold (or
    // none, 0) is left empty.
    if (portees.empty()) return;
    const QSet<std::int64_t> carried(portees.begin(), portees.end());
    // A letter goes by its label: the new year's letter of the same label, whichever its identifier.
    QHash<std::int64_t, std::int64_t> lettres;
    {
        QHash<QString, std::int64_t> parLibelle;
        auto l = db::OpenStatement(nouvelle, QStringLiteral("SELECT LETTRE_RELANCE_ID, LIBELLE FROM LETTRES_RELANCES"));
        for (l->First(); !l->Eof(); l->Next()) parLibelle.insert(Droite(l->Fields(1).AsString()), l->Fields(0).AsLargeInt());
        auto o = db::OpenStatement(ancienne, QStringLiteral("SELECT LETTRE_RELANCE_ID, LIBELLE FROM LETTRES_RELANCES"));
        for (o->First(); !o->Eof(); o->Next())
            if (const auto it = parLibelle.constFind(Droite(o->Fields(1).AsString())); it != parLibelle.constEnd())
                lettres.insert(o->Fields(0).AsLargeInt(), *it);
    }
    // The litigation stages the editions name go in first.
    {
        Copie etapes;
        etapes.table = QStringLiteral("ETAPES_CONTENTIEUX");
        etapes.colonnes = {QStringLiteral("ETAPE_CONTENTIEUX_ID"), QStringLiteral("LIBELLE")};
        etapes.source = QStringLiteral("SELECT ETAPE_CONTENTIEUX_ID, LIBELLE FROM ETAPES_CONTENTIEUX ORDER BY ETAPE_CONTENTIEUX_ID");
        etapes.ignorees = {1062};
        std::int64_t sansEffet = 0;
        Copier(ancienne, nouvelle, etapes, sansEffet);
    }
    auto insEdition = db::NewStatement(
        nouvelle, QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                                 "DATE_EDITION, LETTRE_RELANCE_ID) VALUES (:id, :c, :e, :d, :l)"));
    auto ed = db::OpenStatement(ancienne, QStringLiteral("SELECT EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                                                         "DATE_EDITION, LETTRE_RELANCE_ID FROM EDITIONS_CONTENTIEUX "
                                                         "ORDER BY CREANCE_ID, ETAPE_CONTENTIEUX_ID"));
    for (ed->First(); !ed->Eof(); ed->Next()) {
        if (!carried.contains(ed->Fields(1).AsLargeInt())) continue;
        const std::int64_t lettre = ed->Fields(4).IsNull() ? 0 : ed->Fields(4).AsLargeInt();
        const std::int64_t id = ed->Fields(0).AsLargeInt();
        db::Bind(*insEdition, {{QStringLiteral("id"), static_cast<long long>(id)},
                               {QStringLiteral("c"), static_cast<long long>(ed->Fields(1).AsLargeInt())},
                               {QStringLiteral("e"), ed->Fields(2).AsInteger()},
                               {QStringLiteral("d"), valeurOuNul(ed->Fields(3))},
                               {QStringLiteral("l"), lettre >= 1 && lettres.contains(lettre)
                                                         ? db::Value(static_cast<long long>(lettres.value(lettre)))
                                                         : db::Value()}});
        insEdition->ExecSQL();
        MaxIdCopie = std::max(MaxIdCopie, id);
    }
}

}  // namespace qor::torvane::rollover
