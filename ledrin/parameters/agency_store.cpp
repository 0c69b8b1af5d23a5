/*
 * Loads and saves the parameters of an agency's establishment: Treasury and postal accounts,
 * direct debit, online payment, ministry, quarters and issuer identifier. Charger reads the stored
 * state with a fingerprint of the rows behind it, and LireValeurs reads the lists and texts
 * offered for entry. Enregistrer takes that loaded state back with the user's entries, checks the
 * fingerprint under lock, then writes in numbered steps within one transaction, apart from the
 * ministry, which is committed first. Expected refusals come back as a ResultatParam with a number
 * and a message. Many writes and checks run through Journalise, which is given the error text and
 * the operation's name.
 */
#include "ledrin/parameters/agency_store.h"

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/chart_helpers.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::parameters {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// Builds the operation name handed to Journalise: Op("MAJAgence") gives
// "TdmParamAgence.MAJAgence".
QString Op(const char* operation) { return QStringLiteral("TdmParamAgence.") + QLatin1String(operation); }
const char* const kErreurAgence = "LEDRIN : erreur en modification de l'agence";

}  // namespace

TdmParamAgence::TdmParamAgence(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

// The result must be kept until Enregistrer: it serves there as the old state, both to detect
// another user's change and to decide which steps have something to do.
ParamAgenceCharge TdmParamAgence::Charger() {
    // The snapshot is refreshed only outside a transaction; within one, the reads stay on the
    // caller's view.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::Connection& c = dm_.MyConnection();
    ParamAgenceCharge p;
    p.etablissementId = contexte_.etablissementId;
    // COMPTES_DEPOTS is joined twice: D is the establishment's Treasury account, P its agency's
    // postal account. The left joins keep the row when the establishment has no account, no agency
    // or no postal account.
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT E.AGENCE_ID, E.TYPE_STRUCTURE, E.COMPTE_DEPOT_ID, D.RIB, A.CCP_ID, P.RIB, "
                                              "E.PRELEVEMENT, E.TELEPAIEMENT, E.CATEGORIE_REVENU, E.COLLECTIVITE_ID FROM "
                                              "ETABLISSEMENTS E LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                                              "E.COMPTE_DEPOT_ID LEFT JOIN AGENCES A ON A.AGENCE_ID = E.AGENCE_ID LEFT JOIN "
                                              "COMPTES_DEPOTS P ON P.COMPTE_DEPOT_ID = A.CCP_ID WHERE E.ETABLISSEMENT_ID = :E"),
                               {{QStringLiteral("E"), p.etablissementId}});
    // For an unknown establishment the result carries nothing but its id, and no fingerprint is
    // taken.
    if (q->IsEmpty()) return p;
    // NULL and blank both become an empty string, and a NULL number becomes 0. An account id of 0
    // therefore means "no account", which Enregistrer relies on when it tests ccpId > 0.
    const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    const auto entier = [&](int i) { return q->Fields(i).IsNull() ? std::int64_t(0) : q->Fields(i).AsLargeInt(); };
    p.agenceId = texte(0);
    p.typeStructure = static_cast<int>(entier(1));
    p.compteDepotId = entier(2);
    p.ribTresor = texte(3);
    p.ccpId = entier(4);
    p.ribCcp = texte(5);
    // Only "O" switches an option on; NULL, blank or any other letter reads as off.
    p.prelevement = texte(6) == QLatin1String("O");
    p.telepaiement = texte(7) == QLatin1String("O");
    p.categorieRevenu = texte(8) == QLatin1String("O");
    p.collectiviteId = entier(9);
    // The bank and card slips hang on the Treasury account, the "CCP" slip on the agency's postal
    // account.
    p.bordereauBanc = ExisteBordereau(dm_, QStringLiteral("BANC"), p.compteDepotId);
    p.bordereauCarte = ExisteBordereau(dm_, QStringLiteral("CARTE"), p.compteDepotId);
    p.bordereauCcp = ExisteBordereau(dm_, QStringLiteral("CCP"), p.ccpId);
    p.comptesLiaison = ChargerComptesTelepaiement(dm_, p.etablissementId);
    p.echeances = ChargerEcheances(dm_, p.etablissementId, contexte_.anneeExercice);
    // The fingerprint covers the shared parameter reads plus the agency's own, added below. A
    // table that the save writes but that is not read here could be changed by someone else
    // without being noticed.
    LecturesEnregistrement lectures = LecturesParametres(p.etablissementId, contexte_.anneeExercice);
    const db::NamedValues e{{QStringLiteral("E"), p.etablissementId}};
    // The postal account is found through the establishment each time, not through the id loaded
    // above. If the agency has moved to another account meanwhile, the later reading sees the new
    // account's rows and differs.
    const QString ccp = QStringLiteral("(SELECT A.CCP_ID FROM AGENCES A JOIN ETABLISSEMENTS E ON E.AGENCE_ID = A.AGENCE_ID "
                                       "WHERE E.ETABLISSEMENT_ID = :E)");
    lectures.push_back({QStringLiteral("SELECT * FROM AGENCES WHERE AGENCE_ID = (SELECT AGENCE_ID FROM ETABLISSEMENTS WHERE "
                                       "ETABLISSEMENT_ID = :E)"),
                        e});
    lectures.push_back({QStringLiteral("SELECT * FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = ") + ccp, e});
    lectures.push_back(
        {QStringLiteral("SELECT * FROM BORDEREAUX_CHEQUES WHERE COMPTE_DEPOT_ID = ") + ccp + QStringLiteral(" ORDER BY BORDEREAU_CHEQUE_ID"),
         e});
    // The quarters and the constants are not filtered by establishment. A save made for another
    // establishment that moves a quarter or changes the issuer identifier also makes this one
    // refused.
    lectures.push_back({QStringLiteral("SELECT * FROM TRIMESTRES WHERE TRIMESTRE_ID BETWEEN 1 AND 3 ORDER BY TRIMESTRE_ID"), {}});
    lectures.push_back({QStringLiteral("SELECT IDENTIFIANT_EMETTEUR FROM CONSTANTES ORDER BY CONSTANTES_ID"), {}});
    p.empreinte.Charger(c, std::move(lectures));
    return p;
}

// Eight characters, capitals A to Z or digits: "AB12CD34" passes, "ab12cd34" and "AB12CD3" fail.
// An empty string fails too, so Enregistrer tests for emptiness before calling this.
bool IdentifiantEmetteurValide(const QString& identifiant) {
    if (identifiant.size() != 8) return false;
    // The ranges are written out because QChar's own letter and digit tests also accept accented
    // and non-Latin characters.
    for (const QChar c : identifiant)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))) return false;
    return true;
}

// Supplies the choices and the current texts for entry. It takes no fingerprint: the check for
// concurrent changes rests on what Charger read.
ValeursAgence TdmParamAgence::LireValeurs() {
    db::Connection& c = dm_.MyConnection();
    const QString etab = contexte_.etablissementId;
    ValeursAgence v;
    v.communes = LireValeursCommunes(dm_, etab);
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT MINISTERE_ID, LIBELLE, LIBELLE_ABREGE FROM MINISTERE ORDER BY LIBELLE"));
        for (; !q->Eof(); q->Next()) {
            // ministeres and abreges run in parallel: the abbreviation at index i belongs to the
            // ministry at index i, so the two must be filled together.
            v.ministeres.push_back({q->Fields(0).AsString(), q->Fields(1).AsString().trimmed()});
            v.abreges.push_back(q->Fields(2).AsString().trimmed());
        }
    }
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT ACADEMIE_ID, LIBELLE FROM ACADEMIES ORDER BY LIBELLE"));
        for (; !q->Eof(); q->Next()) v.academies.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()});
    }
    auto q = db::OpenStatement(
        c,
        QStringLiteral("SELECT E.LIBELLE_COMPTABLE, M.LIBELLE, M.LIBELLE_ABREGE, A.LIBELLE, P.RIB, P.LIBELLE, P.EMETTEUR, "
                       "P.COMPTE_DEPOT_ID FROM ETABLISSEMENTS E LEFT JOIN MINISTERE M ON M.MINISTERE_ID = E.MINISTERE_ID "
                       "LEFT JOIN ACADEMIES A ON A.ACADEMIE_ID = E.ACADEMIE_ID LEFT JOIN AGENCES G ON G.AGENCE_ID = "
                       "E.AGENCE_ID LEFT JOIN COMPTES_DEPOTS P ON P.COMPTE_DEPOT_ID = G.CCP_ID WHERE E.ETABLISSEMENT_ID = :E"),
        {{QStringLiteral("E"), etab}});
    if (!q->IsEmpty()) {
        const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
        v.libelleComptable = t(0);
        v.ministereLibelle = t(1);
        v.ministereAbrege = t(2);
        v.academieLibelle = t(3);
        v.ribCcp = t(4);
        v.libelleCcp = t(5);
        v.emetteurCcp = t(6);
        // Without a postal account there is no slip to look for, and v.ccp keeps its initial
        // state.
        if (!q->Fields(7).IsNull()) {
            auto b = db::OpenStatement(c, QStringLiteral("SELECT NB_CHEQUES_MAX, COMPTE_CG_ID FROM BORDEREAUX_CHEQUES WHERE "
                                                         "TYPE_BORDEREAU = 'CCP' AND COMPTE_DEPOT_ID = :D"),
                                       {{QStringLiteral("D"), q->Fields(7).AsLargeInt()}});
            // The box is ticked when a "CCP" slip row exists for the account; no separate flag is
            // stored. A NULL maximum reads as 0, a NULL ledger account as -1.
            v.ccp.coche = !b->IsEmpty();
            if (v.ccp.coche) {
                v.ccp.nbMax = b->Fields(0).IsNull() ? 0 : b->Fields(0).AsInteger();
                v.ccp.compteCgId = b->Fields(1).IsNull() ? -1 : b->Fields(1).AsLargeInt();
            }
        }
    }
    v.identifiantEmetteur =
        db::ScalarString(c, QStringLiteral("SELECT IDENTIFIANT_EMETTEUR FROM CONSTANTES LIMIT 1")).trimmed();
    const int a = contexte_.anneeExercice;
    // Default starts, replaced below by those stored. For 2018, quarter 1 starts on 2 September
    // 2018, quarter 2 on 1 January 2018 and quarter 3 on 15 April 2018.
    v.debutTrimestre = {QDate(a, 9, 2), QDate(a, 1, 1), QDate(a, 4, 15)};
    auto t = db::OpenStatement(c, QStringLiteral("SELECT TRIMESTRE_ID, DEBUT FROM TRIMESTRES WHERE TRIMESTRE_ID BETWEEN 1 AND 3"));
    // Ids 1 to 3 map to indexes 0 to 2. The BETWEEN in the query keeps the index inside the array;
    // widening it would write out of bounds.
    for (; !t->Eof(); t->Next())
        v.debutTrimestre[static_cast<std::size_t>(t->Fields(0).AsInteger() - 1)] = t->Fields(1).AsDate();
    return v;
}

// True when the year has no receivable of origin '1': the answer is the reverse of the existence
// test.
bool TdmParamAgence::VerifCreances() {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM CREANCES WHERE ORIGINE = '1' AND EXERCICE = :A"),
                       {{QStringLiteral("A"), contexte_.anneeExercice}});
}

// True when no other establishment uses this RIB for its Treasury account. Establishments of
// structure type 3 and those with COMPTE_SACD at 0 do not count; a NULL in either column does not
// exclude the row, since it is read as 0 and 1 respectively.
bool TdmParamAgence::ControlUnicRIBTresor(const QString& rib) {
    // Both sides are normalised, the column in SQL and the entry in code, so that two ways of
    // writing the same RIB compare equal.
    return Journalise(dm_, L(kErreurAgence), Op("ControlUnicRIBTresor"), [&] { return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                                      "E.COMPTE_DEPOT_ID WHERE COALESCE(E.TYPE_STRUCTURE, 0) <> 3 AND E.ETABLISSEMENT_ID "
                                      "<> :E AND ") + IdentifiantSql(QStringLiteral("D.RIB")) + QStringLiteral(" = :R AND COALESCE(E.COMPTE_SACD, 1) <> 0"),
                       {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("R"), NormaliserIdentifiantBancaire(rib)}}); });
}

bool TdmParamAgence::ExistePrelevement() {
    // The namespace must be spelled out: inside the class the bare name finds this method, not the
    // free function.
    return Journalise(dm_, L(kErreurAgence), Op("ExistePrelevement"),
                      [&] { return parameters::ExistePrelevement(dm_, contexte_.etablissementId); });
}

bool TdmParamAgence::ExisteDebiteurAutorise() {
    return Journalise(dm_, L(kErreurAgence), Op("ExistePrelevement"),
                      [&] { return parameters::ExisteDebiteurAutorise(dm_, contexte_.etablissementId); });
}

// The id passed is matched with the parent establishment in SACD_SANS_PJ, while the two 'O' flags
// are tested on the establishment attached to it.
bool TdmParamAgence::ExisteEtabSRH(const QString& agence) {
    return Journalise(dm_, L("LEDRIN : erreur en vérification d'existence d'un établissement suivant le SRH"), Op("ExisteEtabSRH"),
                      [&] { return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM SACD_SANS_PJ S JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = S.SACD_ID "
                                     "WHERE S.ETABLISSEMENT_ID = :A AND E.TYPE_SRH = 'O' AND E.COMPTA_GENE = 'O'"),
                      {{QStringLiteral("A"), agence}}); });
}

// True means receipts are still pending: Enregistrer then refuses to switch online payment off.
bool TdmParamAgence::VerifEncaissement() {
    return Journalise(dm_, L("LEDRIN : erreur en vérification des encaissements"), Op("VerifEncaissement"),
                      [&] { return parameters::VerifEncaissement(dm_, contexte_.etablissementId); });
}

bool TdmParamAgence::VerifTransfert() {
    return Journalise(dm_, L("LEDRIN : erreur en vérification de transfert"), Op("VerifTransfert"),
                      [&] { return parameters::VerifTransfert(dm_, contexte_.etablissementId); });
}

// Checks on the entries come first, then the ministry in its own transaction, then the rest in a
// second one. The caller must look at the result's enregistre, set only after the commit: expected
// refusals are returned, while other errors are not caught here.
ResultatParam TdmParamAgence::Enregistrer(ParamAgenceCharge& charge, SaisieParamAgence& s) {
    db::Connection& c = dm_.MyConnection();
    const QString etab = charge.etablissementId;
    const QString ics = IcsVide(s.tresor.ics) ? QString() : s.tresor.ics;
    // An empty identifier is accepted and leaves the stored one as it is, since step 14 is then
    // skipped.
    if (!s.identifiantEmetteur.isEmpty() && !IdentifiantEmetteurValide(s.identifiantEmetteur))
        return RefusParam(0, kIdentifiantEmetteurIncorrect);
    bool prelevement = s.prelevement;
    if (prelevement && ics.isEmpty()) {
        // A blank ICS gives up direct debit, but only once the user said so.
        if (!s.sansIcsConfirme)
            return RefusParam(0, QStringLiteral("L'ICS n'est pas renseigné : le prélèvement automatique ne peut pas être "
                                           "conservé sans votre confirmation."));
        // Only the local copy is switched off; s.prelevement keeps the user's choice. Later steps
        // must therefore read prelevement, or a save without ICS would still write due dates.
        prelevement = false;
    }

    // The ministry is written before the save's transaction: it stays when the save fails.
    std::int64_t ministere = -1;
    // With a blank label nothing is looked up or created, and ministere goes to step 6 as -1,
    // through IdOuNull.
    if (!s.ministereLibelle.trimmed().isEmpty()) {
        TransactionGuard tm(dm_);
        // The row is locked until tm commits, so the abbreviation compared below is still the
        // stored one when it is overwritten.
        auto q = db::OpenStatement(c, QStringLiteral("SELECT MINISTERE_ID, LIBELLE_ABREGE FROM MINISTERE WHERE LIBELLE = :L "
                                                     "FOR UPDATE"),
                                   {{QStringLiteral("L"), s.ministereLibelle.trimmed()}});
        if (!q->IsEmpty()) {
            ministere = q->Fields(0).AsLargeInt();
            // A known ministry is updated only if its abbreviation differs. The new abbreviation
            // then applies to every establishment attached to that ministry, as they share the
            // row.
            if (q->Fields(1).AsString() != s.ministereAbrege)
                Journalise(dm_, L("LEDRIN : erreur en modification du ministère"), Op("MAJMinistere"), [&] {
                    db::Run(c, QStringLiteral("UPDATE MINISTERE SET LIBELLE_ABREGE = :A WHERE MINISTERE_ID = :M"),
                            {{QStringLiteral("A"), s.ministereAbrege}, {QStringLiteral("M"), ministere}});
                });
        } else {
            // Drawn from the base's generator: two users adding ministries at once get two ids.
            Journalise(dm_, L("LEDRIN : erreur en création de ministère"), Op("AjoutMinistere"), [&] {
                ministere = dm_.GetNewId();
                db::Run(c, QStringLiteral("INSERT INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (:M, :L, :A)"),
                        {{QStringLiteral("M"), ministere},
                         {QStringLiteral("L"), s.ministereLibelle.trimmed()},
                         {QStringLiteral("A"), s.ministereAbrege}});
            });
        }
        Etape(1);
        tm.Commit();
    }
    // Unlike the ministry, an academy is only looked up, not created. An empty id is written as
    // NULL in step 6.
    const QString academie =
        s.academieLibelle.trimmed().isEmpty()
            ? QString()
            : db::ScalarString(c, QStringLiteral("SELECT ACADEMIE_ID FROM ACADEMIES WHERE LIBELLE = :L"),
                               {{QStringLiteral("L"), s.academieLibelle.trimmed()}});

    // Each refusal from here on returns without a successful tg.Commit(), so the steps already run
    // must not be kept outside this transaction.
    TransactionGuard tg(dm_);
    // What the dialog loaded, read again under lock: another user's save since refuses this one whole.
    try {
        charge.empreinte.Verifier(c, kModifieParAutre);
    } catch (const EEnregistrementModifie&) {
        return RefusParam(240, kModifieParAutre);
    }
    // Reads the accounts again with their rows locked, so the ids that the next steps write to
    // cannot change before the commit. An empty result means the establishment has gone, and is
    // refused like any other concurrent change.
    auto lu = db::OpenStatement(c,
                                QStringLiteral("SELECT E.COMPTE_DEPOT_ID, D.RIB, A.CCP_ID, P.RIB, E.TYPE_STRUCTURE FROM "
                                               "ETABLISSEMENTS E LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                                               "E.COMPTE_DEPOT_ID LEFT JOIN AGENCES A ON A.AGENCE_ID = E.AGENCE_ID LEFT JOIN "
                                               "COMPTES_DEPOTS P ON P.COMPTE_DEPOT_ID = A.CCP_ID WHERE E.ETABLISSEMENT_ID = :E "
                                               "FOR UPDATE"),
                                {{QStringLiteral("E"), etab}});
    if (lu->IsEmpty()) return RefusParam(240, kModifieParAutre);
    // The same NULL and trimming rules as in Charger; with different ones, an untouched row
    // holding NULL would look modified.
    const auto texte = [&](int i) { return lu->Fields(i).IsNull() ? QString() : lu->Fields(i).AsString().trimmed(); };
    const auto entier = [&](int i) { return lu->Fields(i).IsNull() ? std::int64_t(0) : lu->Fields(i).AsLargeInt(); };
    // The steps below use the loaded ids and RIBs as the old state, so these must still match the
    // base exactly.
    if (entier(0) != charge.compteDepotId || texte(1) != charge.ribTresor || entier(2) != charge.ccpId ||
        texte(3) != charge.ribCcp)
        return RefusParam(240, kModifieParAutre);
    const int typeStructure = static_cast<int>(entier(4));
    // An unchanged RIB is not tested for uniqueness; only a new one can be refused as already
    // used.
    const bool nouveauRib = !MemeIdentifiant(s.tresor.rib, charge.ribTresor);
    if (nouveauRib && !ControlUnicRIBTresor(s.tresor.rib))
        return RefusParam(0, kRibUtilise);
    // Only the change from on to off is checked. Online payment that was already off, or stays on,
    // passes without the query.
    if (!s.telepaiement && charge.telepaiement && VerifEncaissement())
        return RefusParam(882, kEncaissementsTPEnAttente);

    // 3. The Treasury account.
    const std::int64_t depot = Journalise(dm_, L(kErreurAgence), Op("MAJComptesDEPOTS"), [&] {
        return EcrireCompteTresor(dm_, etab, charge.compteDepotId, charge.ribTresor, charge.bordereauBanc, charge.bordereauCarte,
                                  s, ics, true);
    });
    Etape(3);

    // 4. The collectivity.
    const std::int64_t collectivite = Journalise(dm_, L("LEDRIN : erreur en modification de la collectivité"),
                                                 Op("MAJCollectivite"),
                                                 [&] { return EcrireCollectivite(dm_, charge.collectiviteId, s); });
    Etape(4);

    // 6. The establishment's row; direct debit off withdraws every debtor's authorisation.
    Journalise(dm_, L("LEDRIN : erreur en modification de l'établissement"), Op("MAJEtablissement"), [&] {
        // Structure type 2 is kept and anything else is written as 1: a stored 0 or 3 becomes 1.
        // The type comes from the locked row, not from the loaded state.
        EcrireEtablissement(
            dm_, etab, s, prelevement, depot, typeStructure == 2 ? 2 : 1, collectivite,
            {{QStringLiteral("COMPTABLE"), db::Value(s.comptable)},
             {QStringLiteral("LIBELLE_COMPTABLE"), db::Value(s.libelleComptable)},
             {QStringLiteral("MINISTERE_ID"), IdOuNull(ministere)},
             {QStringLiteral("ACADEMIE_ID"), academie.isEmpty() ? db::Value() : db::Value(academie)},
             {QStringLiteral("TYPE_SRH"), db::Value(QStringLiteral("N"))}},
            Op("MAjDebiteurs"));
    });
    Etape(6);

    // 7. The due dates, with direct debit; one a run used meanwhile refuses the save.
    if (prelevement && !Journalise(dm_, L("LEDRIN : erreur en mise à) jour des echeances de prélévement"), Op("InsererEcheance"),
                                   [&] { return InsererEcheance(dm_, etab, s.echeances); }))
        return RefusParam(0, kEcheanceLancee);
    Etape(7);

    // 8. The liaison accounts.
    ResultatParam r;
    // Both the new and the old online payment settings are passed, so that the helper can tell a
    // switch from an unchanged option.
    r.comptesLiaisonModifies =
        EcrireComptesLiaison(dm_, Op("MajComptesTelepaiement"), etab, s.telepaiement, charge.telepaiement, s.comptesLiaison);
    Etape(8);

    // 9. Revenue categories given up: every pupil back to the default category.
    if (charge.categorieRevenu && !s.categorieRevenu) ReinitCategoriesRevenus(dm_, etab);
    Etape(9);

    // 10. The chart, once the nomenclature is locked.
    if (ledger::IsNomenclatureVerrouillee(dm_)) {
        // The ledger helpers take a context. A copy is pointed at the establishment being saved,
        // leaving contexte_ untouched.
        SessionContext ctx = contexte_;
        ctx.etablissementId = etab;
        if (AucunCompteCG(dm_, etab)) ledger::CreerComptesCG(dm_, ctx, true);
        // Asked after the creation above, so that accounts just created are taken into account.
        const bool aRefaire = ComptesMouvementesARefaire(dm_, etab);
        if (aRefaire) ledger::InitComptesMouvementes(dm_, ctx, QLatin1Char('P'));
    }
    Etape(10);

    // 11-12. The agency's postal account; its "CCP" slips are that account's only.
    std::int64_t ccp = charge.ccpId;
    // The normalised form is the one compared and stored. If nothing is left of the entry, the
    // agency gives up its postal account.
    const QString ribCcp = NormaliserIdentifiantBancaire(s.ribCcp);
    if (!MemeIdentifiant(ribCcp, charge.ribCcp)) {
        // The old account's slips are handled first, then the agencies' references to it are
        // cleared, and only then is its removal attempted; while still referenced it would not be
        // free. The UPDATE goes by account, so every agency using it loses the link.
        if (charge.ccpId > 0) Journalise(dm_, L("LEDRIN : erreur en modification du compte"), Op("VideAgenceCompteCCP"), [&] {
            MAJBordereauxChq(dm_, 3, {}, charge.ccpId, QStringLiteral("CCP"));
            db::Run(c, QStringLiteral("UPDATE AGENCES SET CCP_ID = NULL WHERE CCP_ID = :A"), {{QStringLiteral("A"), charge.ccpId}});
            SupprimerCompteDepotLibre(dm_, charge.ccpId);
        });
        // Zero stands for "no postal account" until a new one is created below. With an empty RIB
        // it stays 0 and reaches the agency's row through IdOuNull.
        ccp = 0;
        if (!ribCcp.isEmpty()) {
            Journalise(dm_, L(kErreurAgence), Op("MAJComptesDEPOTSCCP"), [&] {
                ccp = dm_.GetNewId();
                db::Run(c, QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, LIBELLE, EMETTEUR, CCP_TRESOR, "
                                          "ETABLISSEMENT_ID) VALUES (:ID, :R, :L, :EM, 'C', :E)"),
                        {{QStringLiteral("ID"), ccp},
                         {QStringLiteral("R"), ribCcp},
                         {QStringLiteral("L"), s.libelleCcp},
                         {QStringLiteral("EM"), s.emetteurCcp},
                         {QStringLiteral("E"), etab}});
            });
            // A new account has no slip yet, so an unticked box needs no write.
            if (s.ccp.coche)
                Journalise(dm_, L("LEDRIN : erreur en modification des bordereaux cheques"), Op("MAJBordereauxChq"),
                           [&] { MAJBordereauxChq(dm_, 1, s.ccp, ccp, QStringLiteral("CCP")); });
        }
    } else if (ccp > 0) {
        // With the same RIB the account keeps its id, and only its label and issuer are rewritten.
        // The slip is then settled from its loaded state and the box, as it may have to be
        // created, changed or dropped.
        Journalise(dm_, L(kErreurAgence), Op("MAJComptesDEPOTSCCP"), [&] {
            db::Run(c, QStringLiteral("UPDATE COMPTES_DEPOTS SET LIBELLE = :L, EMETTEUR = :EM WHERE COMPTE_DEPOT_ID = :ID"),
                    {{QStringLiteral("L"), s.libelleCcp}, {QStringLiteral("EM"), s.emetteurCcp}, {QStringLiteral("ID"), ccp}});
        });
        Journalise(dm_, L("LEDRIN : erreur en modification des bordereaux cheques"), Op("MAJBordereauxChq"),
                   [&] { ReglerBordereau(dm_, s.ccp, charge.bordereauCcp, ccp, QStringLiteral("CCP")); });
    }
    // Runs in each case, after the account row exists: it links a new account, clears one given
    // up, or writes the same id again.
    Journalise(dm_, L(kErreurAgence), Op("MAJAgence"), [&] {
        db::Run(c, QStringLiteral("UPDATE AGENCES SET CCP_ID = :C WHERE AGENCE_ID = :A"),
                {{QStringLiteral("C"), IdOuNull(ccp)}, {QStringLiteral("A"), charge.agenceId}});
    });
    Etape(12);

    // 13. The quarters.
    for (int t = 0; t < 3; ++t) {
        // A quarter without a valid date is skipped, and its stored row stays as it was.
        if (!s.debutTrimestre[static_cast<std::size_t>(t)].isValid()) continue;
        // The loop index starts at 0 and the ids at 1: entry 0 is written as quarter 1.
        const db::NamedValues v{{QStringLiteral("T"), t + 1},
                                {QStringLiteral("D"), s.debutTrimestre[static_cast<std::size_t>(t)]},
                                {QStringLiteral("R"), s.rangTrimestre[static_cast<std::size_t>(t)]}};
        // The lock taken by this test keeps an existing row in place until the UPDATE; a missing
        // quarter is inserted instead.
        if (db::Exists(c, QStringLiteral("SELECT 1 FROM TRIMESTRES WHERE TRIMESTRE_ID = :T FOR UPDATE"),
                       {{QStringLiteral("T"), t + 1}}))
            Journalise(dm_, L("LEDRIN : erreur en modification de la date trimestre"), Op("AjoutModifDate_trimestre"), [&] {
                db::Run(c, QStringLiteral("UPDATE TRIMESTRES SET DEBUT = :D, RANG = :R WHERE TRIMESTRE_ID = :T"), v);
            });
        else
            Journalise(dm_, L("LEDRIN : erreur en insertion de la date trimestre"), Op("AjoutModifDate_trimestre"), [&] {
                db::Run(c, QStringLiteral("INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT, RANG) VALUES (:T, :D, :R)"), v);
            });
    }
    Etape(13);

    // 14. The issuer identifier of the transfer files.
    if (!s.identifiantEmetteur.isEmpty())
        Journalise(dm_, L("LEDRIN : erreur en modification de l'identifiant émetteur"), Op("MAJIdentifiantEmetteur"), [&] {
            // There is no WHERE: every row of CONSTANTES gets the identifier, which all the
            // establishments of the base share.
            db::Run(c, QStringLiteral("UPDATE CONSTANTES SET IDENTIFIANT_EMETTEUR = :I"),
                    {{QStringLiteral("I"), s.identifiantEmetteur}});
        });
    // The new fingerprint is read before the commit, while this save still holds its locks. Read
    // afterwards, it could take in another user's later change and hide it from the next check.
    const QByteArray apres = charge.empreinte.Relire(c);
    try {
        tg.Commit();
    } catch (const EConcurrence&) {
        // Another user's save changed what this one wrote: nothing of it stays.
        return RefusParam(240, kModifieParAutre);
    }
    // Adopted only once the commit has succeeded: after a refusal the old fingerprint stays, in
    // step with what was loaded.
    charge.empreinte.Adopter(apres);
    s.comptesLiaison.Enregistree();
    // The due dates are marked as saved only if step 7 wrote them; without direct debit the
    // entries were not sent to the base.
    if (prelevement) s.echeances.Enregistree();
    r.enregistre = true;
    return r;
}

}  // namespace qor::ledrin::parameters
