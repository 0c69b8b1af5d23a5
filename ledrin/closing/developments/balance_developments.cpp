/*
 * Lists the accounts whose balance must be justified, saves the lines that explain each balance,
 * and prints them as a statement. One SQL builder picks the accounts for both the lists and the
 * print, so the two follow the same authorisation rules. Loading, saving and the single-account
 * print work on the shared CompteCourant, which the caller sets first. A save locks the account,
 * reads it again and checks the balance before it writes. A print marks a development as printed
 * only after a fresh read still matches what was on paper.
 */
#include "ledrin/closing/developments/balance_developments.h"

#include <algorithm>
#include <map>
#include <set>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "ledrin/closing/developments/field_values.h"
#include "ledrin/closing/developments/save_by_state.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::developments {

using namespace report;
using handover::CalculerSolde;

namespace {

const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");

// The accounts to develop of the establishment: ZJUST, then SJUST whose reference account is not
// ZJUST (a null reference never matches), having ledger lines or a development. `jointure` is the
// development's join, `condition` a further condition on C (bound by the caller).
QString ComptesADevelopper(const QString& colonnes, const QString& jointure, const QString& condition) {
    // Builds one half of the union. The authorisation also comes out as the last column, so its
    // index moves when `colonnes` gains or loses one.
    const auto moitie = [&](const QString& autorisation, const QString& exclusion) {
        return QStringLiteral("SELECT ") + colonnes + QStringLiteral(", '") + autorisation +
               QStringLiteral("' AS AUTORISATION FROM COMPTES_CG C JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = "
                              "C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = '") +
               autorisation + QStringLiteral("' ") + jointure +
               QStringLiteral(" WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND (EXISTS (SELECT 1 FROM LIGNES_ECRITURES "
                              "LE WHERE LE.COMPTE_CG_ID = C.COMPTE_CG_ID) OR EXISTS (SELECT 1 FROM DEVELOPPEMENTS DX "
                              "WHERE DX.COMPTE_CG_ID = C.COMPTE_CG_ID)) ") +
               exclusion + condition;
    };
    // The exclusion keeps the halves apart, so an account authorised under both codes is not
    // listed again as SJUST. The -2 also keeps nulls out of the list: a single null there would
    // make NOT IN reject every row.
    return moitie(QStringLiteral("ZJUST"), QString()) + QStringLiteral(" UNION ALL ") +
           moitie(QStringLiteral("SJUST"),
                  QStringLiteral("AND COALESCE(C.COMPTE_REFERENCE_ID, -1) NOT IN (SELECT COALESCE(Z.COMPTE_REFERENCE_ID, "
                                 "-2) FROM AUTORISE_COMPTE Z WHERE Z.AUTORISATION_ID = 'ZJUST') "));
}

// Subqueries rather than a join: joined with a development of 3 lines, a ledger debit of 100 would
// add up to 300. An account without ledger lines gives 0, not null.
const QString kSommesCompte = QStringLiteral(
    "CAST(COALESCE((SELECT SUM(LE.DEBIT) FROM LIGNES_ECRITURES LE WHERE LE.COMPTE_CG_ID = C.COMPTE_CG_ID), 0) AS "
    "DECIMAL(19,5)) AS DEBIT_COMPTE, CAST(COALESCE((SELECT SUM(LE.CREDIT) FROM LIGNES_ECRITURES LE WHERE "
    "LE.COMPTE_CG_ID = C.COMPTE_CG_ID), 0) AS DECIMAL(19,5)) AS CREDIT_COMPTE");

}  // namespace

// The first failing check gives the message. An empty year skips the length test and so gets 493,
// not 492. With exercise 2024, "24" gives 492, "abcd" and "2025" give 493, and "2023" goes on to
// the text and the amounts.
int ControlerLigneDev(const QString& exercice, const QString& detail, Currency debit, Currency credit,
                      int anneeExercice) {
    const QString annee = exercice.trimmed();
    if (!annee.isEmpty() && annee.size() != 4) return 492;
    bool ok = false;
    const int a = annee.toInt(&ok);
    if (annee.isEmpty() || !ok || a > anneeExercice) return 493;
    if (detail.trimmed().isEmpty()) return 494;
    if (debit == Currency() && credit == Currency()) return 890;
    return 0;
}

// Compares nets, not each side: an account with debit 150 and credit 30 is matched by one line of
// debit 120. There is no tolerance. An empty list nets to zero, so it passes only when the
// account's debit equals its credit.
int ControlerSoldeDev(const std::vector<TOperationDev>& lignes, Currency debitCompte, Currency creditCompte) {
    Currency net;
    // Deleted lines are still in the list, with Etat 1, and must not count.
    for (const TOperationDev& l : lignes)
        if (l.Etat != 1) net += l.Debit - l.Credit;
    return net == debitCompte - creditCompte ? 0 : 510;
}

TdmEtatDevSoldeCompte::TdmEtatDevSoldeCompte(TdmMain& dm, const SessionContext& contexte, int origine)
    : TdmPassationMod(dm, contexte), Origine(origine) {}

// The field numbers below follow `colonnes`: 0 to 4 the account, 5 to 9 its development, 10 the
// authorisation added by ComptesADevelopper. A column inserted in between shifts those after it.
// `seulCompte` at 0 reads every account to develop.
std::vector<CompteDev> TdmEtatDevSoldeCompte::lireComptes(OngletDev onglet, std::int64_t seulCompte) {
    const bool document = onglet == OngletDev::Document;
    const QString colonnes =
        QStringLiteral("C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, ") + kSommesCompte +
        QStringLiteral(", D.DEVELOPPEMENT_ID, CAST(COALESCE((SELECT SUM(LD.DEBIT) FROM LIGNES_DEVELOPPEMENTS LD WHERE "
                       "LD.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID), 0) AS DECIMAL(19,5)) AS LIDDEBIT, "
                       "CAST(COALESCE((SELECT SUM(LD.CREDIT) FROM LIGNES_DEVELOPPEMENTS LD WHERE LD.DEVELOPPEMENT_ID = "
                       "D.DEVELOPPEMENT_ID), 0) AS DECIMAL(19,5)) AS LIDCREDIT, D.EDITE, (SELECT COUNT(*) FROM "
                       "LIGNES_DEVELOPPEMENTS LD WHERE LD.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID) AS NB");
    db::NamedValues v{{kEtab, contexte_.etablissementId}};
    QString condition;
    if (seulCompte > 0) {
        condition = QStringLiteral("AND C.COMPTE_CG_ID = :COMPTE ");
        v.push_back({QStringLiteral("COMPTE"), seulCompte});
    }
    // The entry tab needs the left join to show accounts not developed yet, whose development sums
    // and line count then come out as 0. The sort goes by position, number then id, because it
    // applies to the whole union.
    const QString sql =
        ComptesADevelopper(colonnes,
                           document ? QStringLiteral("JOIN DEVELOPPEMENTS D ON D.COMPTE_CG_ID = C.COMPTE_CG_ID")
                                    : QStringLiteral("LEFT JOIN DEVELOPPEMENTS D ON D.COMPTE_CG_ID = C.COMPTE_CG_ID"),
                           condition) +
        QStringLiteral(" ORDER BY 2, 1");
    std::vector<CompteDev> r;
    auto q = db::OpenStatement(connexion(), sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        CompteDev c;
        c.compteId = q->Fields(0).AsLargeInt();
        c.numero = Texte(q->Fields(1));
        c.libelle = TexteDroit(q->Fields(2));
        c.debit = Montant(q->Fields(3));
        c.credit = Montant(q->Fields(4));
        c.developpe = !q->Fields(5).IsNull();
        c.devDebit = Montant(q->Fields(6));
        c.devCredit = Montant(q->Fields(7));
        c.edite = Texte(q->Fields(8)) == QLatin1String("O");
        c.lignes = static_cast<int>(q->Fields(9).AsLargeInt());
        c.autorisation = Texte(q->Fields(10));
        r.push_back(c);
    }
    return r;
}

std::vector<CompteDev> TdmEtatDevSoldeCompte::SelectionnerComptes(OngletDev onglet) {
    std::vector<CompteDev> r;
    TransactionGuard tg(dm_);
    ControlerDeveloppementsSoldes(contexte_.etablissementId);
    for (CompteDev& c : lireComptes(onglet)) {
        const Currency net = c.debit - c.credit;
        const Currency devNet = c.devDebit - c.devCredit;
        if (onglet == OngletDev::Saisie) {
            // A development that makes the balance leaves nothing to do. Otherwise any balance
            // other than zero is still to develop, and a nil one only if it has lines: net 0 with
            // one line of 50 gives "Oui", net 0 without lines gives an empty state.
            if (c.developpe && devNet == net) c.etat.clear();
            else if (net != Currency()) c.etat = QStringLiteral("Oui");
            else c.etat = c.lignes == 0 ? QString() : QStringLiteral("Oui");
            r.push_back(c);
            continue;
        }
        if (devNet != net) {
            // A development that no longer makes its account's balance prints again once put right.
            if (c.edite) MajEditeDeveloppement(c.compteId, false, false);
            continue;
        }
        // The two nets are equal from here on, so this tests the account's balance too. A ZJUST
        // account is kept even at zero.
        if (devNet == Currency() && c.autorisation != QLatin1String("ZJUST")) continue;
        c.etat = c.edite ? QStringLiteral("Oui") : QString();
        r.push_back(c);
    }
    tg.Commit();
    return r;
}

// Nulls become the values the rest of the class works with: 0 for a missing year, -1 for a missing
// operation number. The sort by id gives two reads of unchanged lines the same sequence.
std::vector<TOperationDev> TdmEtatDevSoldeCompte::ChargerOperations(bool verrouiller) {
    std::vector<TOperationDev> r;
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT L.LIGNE_DEVELOPPEMENT_ID, L.ANNEE_EXERCICE, L.LIBELLE, L.DEBIT, "
                                              "L.CREDIT, L.NUMERO FROM LIGNES_DEVELOPPEMENTS L JOIN DEVELOPPEMENTS D ON "
                                              "D.DEVELOPPEMENT_ID = L.DEVELOPPEMENT_ID WHERE D.COMPTE_CG_ID = :C ORDER BY "
                                              "L.LIGNE_DEVELOPPEMENT_ID") +
                                   (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("C"), CompteCourant}});
    for (q->First(); !q->Eof(); q->Next()) {
        TOperationDev o;
        o.LigneDeveloppementId = q->Fields(0).AsLargeInt();
        o.AnneeExercice = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsInteger();
        o.Libelle = TexteDroit(q->Fields(2));
        o.Debit = Montant(q->Fields(3));
        o.Credit = Montant(q->Fields(4));
        o.Numero = q->Fields(5).IsNull() ? -1 : q->Fields(5).AsInteger();
        o.Etat = 3;
        r.push_back(o);
    }
    return r;
}

namespace {
// Etat is left out: it tells what was done to the line in memory, not what the base holds. A new
// stored column must be added here, or another user's change to it would go unnoticed.
bool MemeLigne(const TOperationDev& a, const TOperationDev& b) {
    return a.LigneDeveloppementId == b.LigneDeveloppementId && a.AnneeExercice == b.AnneeExercice &&
           a.Libelle == b.Libelle && a.Debit == b.Debit && a.Credit == b.Credit && a.Numero == b.Numero;
}
}  // namespace

// Fills in the steps that EnregistrerParEtat drives. They share `dev`, the development's id or -1
// for none: preparer sets it, inserer and supprimer read and change it, so preparer has to run
// before them.
ResultatDev TdmEtatDevSoldeCompte::EnregistrerOperations(std::vector<TOperationDev>& lignes,
                                                         const std::vector<TOperationDev>& lues) {
    std::int64_t dev = -1;
    // The reference and the establishment are copied from the account's own row. Setting `dev`
    // makes the lines inserted next attach to the new development.
    const auto creerDev = [&] {
        dev = dm_.GetNewId();
        db::Run(connexion(),
                QStringLiteral("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE, COMPTE_REFERENCE_ID, "
                               "ETABLISSEMENT_ID) SELECT :D, C.COMPTE_CG_ID, 'N', C.COMPTE_REFERENCE_ID, "
                               "C.ETABLISSEMENT_ID FROM COMPTES_CG C WHERE C.COMPTE_CG_ID = :C"),
                {{QStringLiteral("D"), dev}, {QStringLiteral("C"), CompteCourant}});
    };
    EcritureParEtat<TOperationDev> e;
    e.id = &TOperationDev::LigneDeveloppementId;
    // The account locked first: two workstations saving one account's development take turns, and
    // the second finds the first's lines where its snapshot had others.
    e.verrouiller = [&] {
        auto compte = db::OpenStatement(connexion(),
                                        QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE COMPTE_CG_ID = :C "
                                                       "AND ETABLISSEMENT_ID = :ETABLISSEMENT_ID FOR UPDATE"),
                                        {{QStringLiteral("C"), CompteCourant}, {kEtab, contexte_.etablissementId}});
        // The establishment is part of the search, so the id of an account held by another one
        // finds no row and gives 504.
        return compte->IsEmpty() ? 504 : 0;
    };
    e.relire = [&] { return ChargerOperations(true); };
    e.meme = MemeLigne;
    e.preparer = [&](const std::vector<TOperationDev>& aEcrire) {
        // The balance comes from the base at this moment, not from what the dialog showed, since
        // entries may have been posted meanwhile. An account without movements counts as zero on
        // both sides.
        const auto m = SelectionnerMouvements(handover::TypeSelection::Compte, contexte_.etablissementId,
                                              QString::number(CompteCourant));
        const Currency debit = m.empty() ? Currency() : m.front().debit;
        const Currency credit = m.empty() ? Currency() : m.front().credit;
        if (ControlerSoldeDev(aEcrire, debit, credit) != 0) return 510;
        // Done after the balance check, so a refusal with 510 leaves the printed flag alone.
        dev = IdDeveloppement(CompteCourant, false);
        if (dev != -1) MajEditeDeveloppement(CompteCourant, false, false);
        // Without a line to write, inserer has no occasion to create the development, so the empty
        // one is made here.
        if (aEcrire.empty() && dev == -1) creerDev();
        return 0;
    };
    e.inserer = [&](const TOperationDev& l) {
        if (dev == -1) creerDev();
        const std::int64_t id = dm_.GetNewId();
        // An operation number of -1 is stored as null, which ChargerOperations turns back into -1.
        // The text is cut to 80 characters.
        db::Run(connexion(),
                QStringLiteral("INSERT INTO LIGNES_DEVELOPPEMENTS (LIGNE_DEVELOPPEMENT_ID, DEVELOPPEMENT_ID, "
                               "ANNEE_EXERCICE, NUMERO, LIBELLE, DEBIT, CREDIT) VALUES (:L, :D, :A, NULLIF(:N, -1), :T, "
                               ":DEBIT, :CREDIT)"),
                {{QStringLiteral("L"), id},
                 {QStringLiteral("D"), dev},
                 {QStringLiteral("A"), l.AnneeExercice},
                 {QStringLiteral("N"), l.Numero},
                 {QStringLiteral("T"), l.Libelle.left(80)},
                 {QStringLiteral("DEBIT"), l.Debit},
                 {QStringLiteral("CREDIT"), l.Credit}});
        return id;
    };
    // The development goes with its last line.
    e.supprimer = [&](const TOperationDev& l) {
        db::Run(connexion(), QStringLiteral("DELETE FROM LIGNES_DEVELOPPEMENTS WHERE LIGNE_DEVELOPPEMENT_ID = :L"),
                {{QStringLiteral("L"), l.LigneDeveloppementId}});
        // Asked after the delete, so the line just removed no longer counts. With `dev` back at
        // -1, an insert that follows creates a new development instead of attaching its line to a
        // deleted id.
        if (dev != -1 && !ExisteLignes(CompteCourant)) {
            db::Run(connexion(), QStringLiteral("DELETE FROM DEVELOPPEMENTS WHERE DEVELOPPEMENT_ID = :D"),
                    {{QStringLiteral("D"), dev}});
            dev = -1;
        }
    };
    e.modifier = [&](const TOperationDev& l) {
        db::Run(connexion(),
                QStringLiteral("UPDATE LIGNES_DEVELOPPEMENTS SET ANNEE_EXERCICE = :A, NUMERO = NULLIF(:N, -1), LIBELLE = :T, "
                               "DEBIT = :DEBIT, CREDIT = :CREDIT WHERE LIGNE_DEVELOPPEMENT_ID = :L"),
                {{QStringLiteral("A"), l.AnneeExercice},
                 {QStringLiteral("N"), l.Numero},
                 {QStringLiteral("T"), l.Libelle.left(80)},
                 {QStringLiteral("DEBIT"), l.Debit},
                 {QStringLiteral("CREDIT"), l.Credit},
                 {QStringLiteral("L"), l.LigneDeveloppementId}});
    };
    return EnregistrerParEtat<ResultatDev>(dm_, lignes, lues, e);
}

// Looks for lines, not developments: an empty development gives false here, yet is enough to make
// AucunDeveloppement false.
bool TdmEtatDevSoldeCompte::ExisteLignes(std::int64_t compteId) {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM LIGNES_DEVELOPPEMENTS L JOIN DEVELOPPEMENTS D ON D.DEVELOPPEMENT_ID = "
                                     "L.DEVELOPPEMENT_ID WHERE D.COMPTE_CG_ID = :C LIMIT 1"),
                      {{QStringLiteral("C"), compteId}});
}

bool TdmEtatDevSoldeCompte::AucunDeveloppement() {
    return !db::Exists(connexion(),
                       QStringLiteral("SELECT 1 FROM DEVELOPPEMENTS D JOIN COMPTES_CG C ON C.COMPTE_CG_ID = D.COMPTE_CG_ID "
                                      "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID LIMIT 1"),
                       {{kEtab, contexte_.etablissementId}});
}

// A COMPTE_EX_ANT that is null or 0 counts as no renumbering. Account 4011 then gives "4011" with
// `siRenumerote` false and an empty text with true. Where there is a renumbering the flag has no
// effect. An unknown account gives an empty text.
QString TdmEtatDevSoldeCompte::CompteReprise(std::int64_t compteId, bool siRenumerote) {
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT C.NUMERO, R.COMPTE_EX_ANT, N.NUMERO FROM COMPTES_CG C LEFT JOIN "
                                              "COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                              "LEFT JOIN COMPTES_REFERENCES_PLAN N ON N.COMPTE_REFERENCE_ID = "
                                              "R.COMPTE_EX_ANT WHERE C.COMPTE_CG_ID = :C"),
                               {{QStringLiteral("C"), compteId}});
    if (q->IsEmpty()) return {};
    const bool renumerote = !q->Fields(1).IsNull() && q->Fields(1).AsLargeInt() != 0;
    if (renumerote) return Texte(q->Fields(2));
    return siRenumerote ? QString() : Texte(q->Fields(0));
}

QDate TdmEtatDevSoldeCompte::DateEtat(int origine) {
    if (origine != 0) return contexte_.dateTravail;
    const auto p = SelectionnerInfoPassation(contexte_.etablissementId);
    // No handover under way: the working date rather than a statement without a date.
    if (!p || !p->dateRemiseService.isValid()) return contexte_.dateTravail;
    return p->dateRemiseService.date();
}

// The query reads developments whether they agree or not, and `listes` keeps those of the document
// tab. With `seul` that filter is skipped, so the current account comes out even when its lines do
// not make the balance. An account without ledger lines is left out in both cases.
std::vector<LigneEditionDev> TdmEtatDevSoldeCompte::SelectionnerEdition(bool seul) {
    std::set<std::int64_t> listes;
    if (!seul)
        for (const CompteDev& c : SelectionnerComptes(OngletDev::Document)) listes.insert(c.compteId);
    const QString colonnes =
        QStringLiteral("C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, ") + kSommesCompte +
        QStringLiteral(", L.ANNEE_EXERCICE, L.LIBELLE AS OPERATION, L.DEBIT, L.CREDIT, L.NUMERO AS NUMOP, "
                       "L.LIGNE_DEVELOPPEMENT_ID");
    db::NamedValues v{{kEtab, contexte_.etablissementId}};
    QString condition = QStringLiteral("AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES LE2 WHERE LE2.COMPTE_CG_ID = C.COMPTE_CG_ID) ");
    if (seul) {
        condition += QStringLiteral("AND C.COMPTE_CG_ID = :COMPTE ");
        v.push_back({QStringLiteral("COMPTE"), CompteCourant});
    }
    // The left join keeps an empty development as one row. Sort positions 10 and 11 are the
    // operation number and the line id.
    auto q = db::OpenStatement(
        connexion(),
        ComptesADevelopper(colonnes,
                           QStringLiteral("JOIN DEVELOPPEMENTS D ON D.COMPTE_CG_ID = C.COMPTE_CG_ID LEFT JOIN "
                                          "LIGNES_DEVELOPPEMENTS L ON L.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID"),
                           condition) +
            QStringLiteral(" ORDER BY 2, 10, 11"),
        v);
    std::vector<LigneEditionDev> r;
    std::map<std::int64_t, QString> reprises;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneEditionDev l;
        l.compteId = q->Fields(0).AsLargeInt();
        if (!seul && !listes.count(l.compteId)) continue;
        l.numero = Texte(q->Fields(1));
        l.libelle = TexteDroit(q->Fields(2));
        l.debitCompte = Montant(q->Fields(3));
        l.creditCompte = Montant(q->Fields(4));
        // Tested on the line's id, because the year and the operation number can be null on a real
        // line too.
        l.aLigne = !q->Fields(10).IsNull();
        if (l.aLigne) {
            l.annee = q->Fields(5).IsNull() ? 0 : q->Fields(5).AsInteger();
            l.operation = TexteDroit(q->Fields(6));
            l.debit = Montant(q->Fields(7));
            l.credit = Montant(q->Fields(8));
            l.numeroOperation = q->Fields(9).IsNull() ? -1 : q->Fields(9).AsInteger();
        }
        r.push_back(l);
    }
    // CompteReprise runs a query at each call, so its answer is kept per account: 20 lines of one
    // account cost one query. In the current exercise `reprise` stays empty.
    if (!contexte_.exerciceCourant)
        for (LigneEditionDev& l : r) {
            auto it = reprises.find(l.compteId);
            if (it == reprises.end()) it = reprises.emplace(l.compteId, CompteReprise(l.compteId, false)).first;
            l.reprise = it->second;
        }
    return r;
}

// Returns 0 whether or not printing took place; `imprime` tells the two apart. `lignes` is kept
// after the preview as the record of what was printed, for the comparison further down.
int TdmEtatDevSoldeCompte::Editer(bool seul, const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime) {
    if (imprime) *imprime = false;
    const auto lignes = SelectionnerEdition(seul);
    if (lignes.empty()) return 509;
    OptionsEtatDev o;
    o.date = DateEtat(Origine);
    o.premierePage = PremierePage;
    o.reprise = !contexte_.exerciceCourant;
    // The note needs origin 0 and the signature origin 1, so one print does not carry both.
    o.note = !contexte_.exerciceCourant && Origine == 0;
    o.signature = Origine == 1;
    if (o.signature)
        o.agentComptable = db::ScalarString(connexion(),
                                            QStringLiteral("SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = "
                                                           ":ETABLISSEMENT_ID"),
                                            {{kEtab, contexte_.agence.isEmpty() ? contexte_.etablissementId : contexte_.agence}})
                               .trimmed();
    auto etat = CreerEtatDevSolde(lignes, o, entete);
    bool fait = false;
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    if (imprime) *imprime = fait;
    // A preview closed without printing is no error, and the printed flags stay as they are.
    if (!fait) return 0;
    // The set brings up each account once and in rising id order, so two prints running together
    // ask for their locks in the same sequence.
    std::set<std::int64_t> comptes;
    for (const LigneEditionDev& l : lignes) comptes.insert(l.compteId);
    TransactionGuard tg(dm_);
    for (std::int64_t c : comptes) {
        // What was printed must still be what the base holds: a development saved again, or an
        // account whose balance moved, since the print was read stays to print.
        db::Exists(connexion(), QStringLiteral("SELECT 1 FROM DEVELOPPEMENTS WHERE COMPTE_CG_ID = :C FOR UPDATE"),
                   {{QStringLiteral("C"), c}});
        // Read after the lock. Nothing comes back when the development is gone or the account is
        // no longer one to develop.
        const auto relu = lireComptes(OngletDev::Document, c);
        if (relu.empty() || !relu.front().Concorde()) continue;
        std::vector<LigneEditionDev> avant, apres;
        for (const LigneEditionDev& l : lignes)
            if (l.compteId == c) avant.push_back(l);
        // ChargerOperations reads CompteCourant, so the member is lent to `c` for this call and
        // then gets its value back.
        const std::int64_t garde = CompteCourant;
        CompteCourant = c;
        const auto maintenant = ChargerOperations();
        CompteCourant = garde;
        // An empty development was printed as one row with `aLigne` false: it counts 0 and so
        // matches a read without lines.
        std::size_t n = 0;
        for (const LigneEditionDev& l : avant) n += l.aLigne ? 1 : 0;
        bool meme = n == maintenant.size();
        // The printed rows carry no line id, so lines are compared by value; nulls were read as 0
        // and -1 on both sides and can match. With three lines printed and two now in the base,
        // the count alone differs and the flag is not set.
        for (const TOperationDev& o2 : maintenant) {
            const bool trouve = std::any_of(avant.begin(), avant.end(), [&](const LigneEditionDev& l) {
                return l.aLigne && l.annee == o2.AnneeExercice && l.operation == o2.Libelle && l.debit == o2.Debit &&
                       l.credit == o2.Credit && l.numeroOperation == o2.Numero;
            });
            meme = meme && trouve;
        }
        if (meme) MajEditeDeveloppement(c, false, true);
    }
    tg.Commit();
    return 0;
}

}  // namespace qor::ledrin::developments
