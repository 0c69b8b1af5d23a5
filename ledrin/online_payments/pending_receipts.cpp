/*
 * Lists the online receipts still awaiting validation (DATE_VALIDATION null) and lets one of them
 * be divided again among receivables and accounts. Lignes hands out a receipt's lines with a copy
 * of their values as loaded. The searches for receivables use those copies to work out what a line
 * may still take, and Corriger uses them to notice that another user has changed a line meanwhile.
 * Corriger does the writing, in one transaction, and keeps three things in step: the receipt's
 * amount equals the sum of its lines, its state follows theirs, and each receivable's realised
 * amount moves by what its lines gained or lost.
 */
#include "ledrin/online_payments/pending_receipts.h"

#include <map>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "ledrin/online_payments/receipt_editing.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::online_payments {

namespace {

// Shared by the refusals of Corriger that mean the stored data no longer matches what the user
// loaded, or no longer leaves room for the amounts entered.
const QString k240 = QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne "
                                    "peuvent pas être sauvegardées.");

// Fills in the number and the text alone; enregistre is set to true at the end of a successful
// Corriger and is left at its default here.
ResultatCorrection Refus(int numero, const QString& message) {
    ResultatCorrection r;
    r.numeroMessage = numero;
    r.message = message;
    return r;
}

// In memory 0 means "no account" or "no receivable", while the tables hold NULL. This is the
// inverse of the IsNull tests in Lignes; binding a plain 0 would store a reference to row 0.
db::Value Id(std::int64_t id) { return id == 0 ? db::Value() : db::Value(id); }

}  // namespace

// A code outside the three known ones is shown as it stands, so an unexpected state stays visible
// in the grid.
QString LibelleEtat(const QString& etat) {
    if (etat == QLatin1String("A")) return QStringLiteral("Admis");
    if (etat == QLatin1String("R")) return QStringLiteral("A modifier");
    if (etat == QLatin1String("M")) return QStringLiteral("Modifié");
    return etat;
}

TdmEncaissementTP::TdmEncaissementTP(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

// The query belongs to this object and is used again by each call: the reference returned earlier
// then shows the new rows. Both dates are included in the period. The LEFT JOIN on the account
// keeps receipts that have no payment account, which an inner join would drop from the list.
db::PagedQuery& TdmEncaissementTP::OuvrirGrilleVisu(const QString& etablissement, const QDate& debut, const QDate& fin,
                                                    bool parTireur) {
    if (!grille_) grille_ = std::make_unique<db::PagedQuery>(&dm_.MyConnection());
    db::PagedQuery& q = *grille_;
    q.Close();
    std::vector<db::OrderKey> ordre;
    if (parTireur) ordre.push_back({QStringLiteral("TIREUR")});
    ordre.push_back({QStringLiteral("NUMERO")});
    // The identifier settles the order between rows with the same payer and number, so that the
    // sequence of rows is fully determined from one page to the next.
    ordre.push_back({QStringLiteral("ENCAISSEMENT_TP_ID")});
    q.SetSQL(QStringLiteral("SELECT R.ENCAISSEMENT_TP_ID, R.NUMERO, R.TIREUR, R.MONTANT, G.NUMERO AS COMPTE_PAIEMENT, "
                            "R.DATE_SAISIE, R.ETAT FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS E ON E.ETAB_ID = R.ETAB_ID "
                            "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = R.COMPTE_CG_ID WHERE E.ETABLISSEMENT_ID = :E AND "
                            "R.DATE_VALIDATION IS NULL AND R.DATE_SAISIE BETWEEN :D AND :F"),
             std::move(ordre));
    q.ParamByName(QStringLiteral("E")).SetValue(etablissement);
    q.ParamByName(QStringLiteral("D")).SetValue(debut);
    q.ParamByName(QStringLiteral("F")).SetValue(fin);
    // The handlers change what is displayed, not the field: AsString still yields the code, which
    // EncaissementsEnAttente copies into etat.
    q.SetDisplayHandler(QStringLiteral("ETAT"), [](const db::Field& f) { return LibelleEtat(f.AsString()); });
    q.SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
    });
    q.Open();
    return q;
}

// Runs on the grid's own query, so it replaces the grid's selection, loads all its rows and leaves
// its cursor at the end. A caller showing the grid at the same time has to open it again.
std::vector<EncaissementEnAttente> TdmEncaissementTP::EncaissementsEnAttente(const QString& etablissement,
                                                                             const QDate& debut, const QDate& fin,
                                                                             bool parTireur) {
    db::PagedQuery& q = OuvrirGrilleVisu(etablissement, debut, fin, parTireur);
    q.FetchAll();
    std::vector<EncaissementEnAttente> out;
    for (q.First(); !q.Eof(); q.Next()) {
        EncaissementEnAttente e;
        e.id = q.FieldByName(QStringLiteral("ENCAISSEMENT_TP_ID")).AsLargeInt();
        e.numero = q.FieldByName(QStringLiteral("NUMERO")).AsInteger();
        e.tireur = q.FieldByName(QStringLiteral("TIREUR")).AsString();
        e.montant = q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
        db::Field& compte = q.FieldByName(QStringLiteral("COMPTE_PAIEMENT"));
        e.comptePaiement = compte.IsNull() ? QString() : compte.AsString();
        e.dateSaisie = q.FieldByName(QStringLiteral("DATE_SAISIE")).AsDate();
        e.etat = q.FieldByName(QStringLiteral("ETAT")).AsString();
        out.push_back(e);
    }
    return out;
}

// An unknown receipt, or one with no line, gives an empty vector; a database error is logged and
// thrown on to the caller. Lines come in identifier order.
std::vector<LigneEncaissementTP> TdmEncaissementTP::Lignes(std::int64_t encaissementId) {
    std::unique_ptr<db::Query> q;
    try {
        q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT L.LIGNE_ENCAISSEMENT_ID, L.CREANCE_ID, C.NUMERO, L.COMPTE_CG_ID, G.NUMERO, "
                                              "L.REFERENCE, L.ETAT, L.MONTANT, L.RECETTE_EXTERNE FROM LIGNES_ENCAISSEMENTS L "
                                              "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID LEFT JOIN COMPTES_CG G ON "
                                              "G.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE L.ENCAISSEMENT_TP_ID = :R "
                                              "ORDER BY L.LIGNE_ENCAISSEMENT_ID"),
                               {{QStringLiteral("R"), encaissementId}});
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("LEDR : Erreur à la lecture des lignes d'Encaissements"), QString::fromUtf8(e.what()));
        throw;
    }
    std::vector<LigneEncaissementTP> out;
    for (; !q->Eof(); q->Next()) {
        LigneEncaissementTP l;
        l.id = q->Fields(0).AsLargeInt();
        // The "Charge" copies keep the receivable and the account as read, while creanceId and
        // compteId may be edited. Inchangee compares the copies with the table, and Corriger gives
        // the old amount back to creanceIdCharge, so an edit must leave them alone.
        l.creanceId = l.creanceIdCharge = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
        l.numeroCreance = q->Fields(2).IsNull() ? QString() : q->Fields(2).AsString();
        l.compteId = l.compteIdCharge = q->Fields(3).IsNull() ? 0 : q->Fields(3).AsLargeInt();
        l.numeroCompte = q->Fields(4).IsNull() ? QString() : q->Fields(4).AsString();
        l.reference = q->Fields(5).IsNull() ? QString() : q->Fields(5).AsString();
        l.etat = q->Fields(6).IsNull() ? QString() : q->Fields(6).AsString();
        // Three roles start from one value: montant is the amount being edited, montantAffecte is
        // what the stored line already put in its receivable, and montantInitial is what Inchangee
        // looks for in the table.
        l.montant = l.montantAffecte = l.montantInitial = q->Fields(7).AsCurrency();
        l.recetteExterne = !q->Fields(8).IsNull() && q->Fields(8).AsString() == QLatin1String("O");
        l.maj = LigneEncaissementTP::Maj::Inchangee;
        out.push_back(l);
    }
    return out;
}

// Tells whether the stored line still is what was loaded. A line deleted, moved to another receipt
// or given another amount finds no row and counts as changed. With `verrou` the row found stays
// locked until the transaction ends, so the answer holds up to the write.
bool TdmEncaissementTP::Inchangee(std::int64_t encaissementId, const LigneEncaissementTP& l, bool verrou) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT CREANCE_ID, COMPTE_CG_ID FROM LIGNES_ENCAISSEMENTS WHERE "
                                              "LIGNE_ENCAISSEMENT_ID = :L AND ENCAISSEMENT_TP_ID = :R AND MONTANT = :M") +
                                   (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("L"), l.id}, {QStringLiteral("R"), encaissementId},
                                {QStringLiteral("M"), l.montantInitial}});
    if (q->IsEmpty()) return false;
    const std::int64_t creance = q->Fields(0).IsNull() ? 0 : q->Fields(0).AsLargeInt();
    const std::int64_t compte = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
    // A line loaded without a receivable must still have none and keep the same account. A line
    // loaded with one is compared on the receivable alone; its account is not looked at.
    return l.creanceIdCharge == 0 ? creance == 0 && compte == l.compteIdCharge : creance == l.creanceIdCharge;
}

// An early check without a lock: its answer may be outdated as soon as it is given, which is why
// Corriger checks again under lock. The snapshot is refreshed outside a transaction only, so that
// a transaction under way keeps its own view.
bool TdmEncaissementTP::LigneInchangee(std::int64_t encaissementId, const LigneEncaissementTP& ligne) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    return Inchangee(encaissementId, ligne, false);
}

// A receivable counts as live when it has a version neither cancelled nor archived, the same
// condition that ChargerCreances and Corriger put on the version they join.
bool TdmEncaissementTP::CreanceValide(std::int64_t creanceId) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM VERSIONS_CREANCES WHERE CREANCE_ID = :C AND ANNULEE = 'N' AND "
                                     "ARCHIVE = 'N'"),
                      {{QStringLiteral("C"), creanceId}});
}

std::vector<EtablissementEnAttente> TdmEncaissementTP::EtablissementsEnAttente() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Without a user in the context, -1 makes the test ":U < 0" true and lifts the access filter;
    // otherwise only establishments listed for the user in ACCEDE are returned.
    const long long utilisateur = contexte_.user ? contexte_.user->UtilisateurId() : -1;
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E WHERE EXISTS (SELECT 1 FROM "
                       "ENCAISSEMENTS_TP R WHERE R.ETAB_ID = E.ETAB_ID AND R.DATE_VALIDATION IS NULL) AND (:U < 0 OR "
                       "EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND "
                       "A.UTILISATEUR_ID = :U)) ORDER BY E.ETABLISSEMENT_ID"),
        {{QStringLiteral("U"), db::Value(utilisateur)}});
    std::vector<EtablissementEnAttente> r;
    for (; !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()});
    return r;
}

QDate TdmEncaissementTP::DebutPeriode(const QString& etablissement) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT MIN(R.DATE_SAISIE) FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS E ON "
                                              "E.ETAB_ID = R.ETAB_ID WHERE E.ETABLISSEMENT_ID = :E AND "
                                              "R.DATE_VALIDATION IS NULL"),
                               {{QStringLiteral("E"), etablissement}});
    // MIN without GROUP BY yields one row even when nothing is pending, with NULL in it, so the
    // IsNull test is the one that catches this case. The caller then receives a null date.
    return q->IsEmpty() || q->Fields(0).IsNull() ? QDate() : q->Fields(0).AsDate();
}

// Gives nullopt when the receipt does not exist or has been validated since it was listed. A
// receipt without an online payment or a payment account is still returned, with the matching
// texts empty, thanks to the LEFT JOINs.
std::optional<DetailEncaissementTP> TdmEncaissementTP::RechercherDonneesDetail(std::int64_t encaissementId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    std::unique_ptr<db::Query> q;
    try {
    q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT R.NUMERO, R.ETAT, R.MONTANT, R.TIREUR, E.ETABLISSEMENT_ID, E.PATRONYME, G.NUMERO, G.LIBELLE, "
                       "T.NUMERO_CREANCE, T.OBJET, T.ELEVE FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS E ON E.ETAB_ID = "
                       "R.ETAB_ID LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = R.COMPTE_CG_ID LEFT JOIN TELEPAIEMENTS T ON "
                       "T.TELEPAIEMENT_ID = R.TELEPAIEMENT_ID WHERE R.ENCAISSEMENT_TP_ID = :R AND R.DATE_VALIDATION IS NULL"),
        {{QStringLiteral("R"), encaissementId}});
    } catch (const std::exception& e) {
        dm_.Log('I',
                QStringLiteral("LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
                               "l'alimentation de l'écran de détail des encaissements TP") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmEncaissementTP.RechercherDonneesDetail"));
        throw;
    }
    if (q->IsEmpty()) return std::nullopt;
    const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    DetailEncaissementTP d;
    d.numero = q->Fields(0).AsInteger();
    d.etat = texte(1);
    d.montant = q->Fields(2).AsCurrency();
    d.tireur = texte(3);
    d.etablissementId = texte(4);
    d.etablissement = d.etablissementId + QStringLiteral(" - ") + texte(5);
    d.numeroComptePaiement = texte(6);
    // Without an account number the whole text stays empty, rather than showing a lone " - ".
    d.comptePaiement = d.numeroComptePaiement.isEmpty() ? QString() : d.numeroComptePaiement + QStringLiteral(" - ") + texte(7);
    d.numeroCreance = texte(8);
    d.objet = texte(9);
    // The pupil's number is taken from the receivable's number, five characters from the eighth
    // on: "ABCDEFG12345X" gives "12345". A number of seven characters or fewer gives an empty
    // text.
    d.numeroEleve = d.numeroCreance.mid(7, 5);
    d.eleve = texte(10);
    return d;
}

// Offers the establishment's accounts whose reference account carries the 'ENCAG' authorisation,
// leaving out the receipt's own payment account. DISTINCT keeps an account from appearing twice
// when several authorisation rows match its reference.
std::vector<receipts::ElementListe> TdmEncaissementTP::ChargerComptesLiaison(const QString& etablissement,
                                                                            const QString& numeroComptePaiement) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G JOIN AUTORISE_COMPTE A ON "
                       "A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'ENCAG' WHERE "
                       "G.ETABLISSEMENT_ID = :E AND G.NUMERO <> :P ORDER BY G.NUMERO"),
        {{QStringLiteral("E"), etablissement}, {QStringLiteral("P"), numeroComptePaiement}});
    std::vector<receipts::ElementListe> r;
    for (; !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()});
    return r;
}

namespace {

// What the edited line and the lines taken out already put in a receivable.
Currency RenduPar(std::int64_t creanceId, const EditionEncaissementTP& edition, const LigneEncaissementTP* editee) {
    // The test is on creanceIdCharge, not creanceId, since the stored amount sits in the
    // receivable the line was loaded with, even if the user has picked another since. A line with
    // id -1 has no row yet and so has nothing to give back.
    Currency rendu;
    if (editee && editee->id != -1 && editee->creanceIdCharge == creanceId) rendu += editee->montantAffecte;
    for (const auto& l : edition.supprimees)
        if (l.id != -1 && l.creanceIdCharge == creanceId) rendu += l.montantAffecte;
    return rendu;
}

// Columns are read by position, so this function and kColonnesCreance must change together: a
// column inserted in the middle of the SELECT would shift every index after it.
receipts::CreanceOfferte LireCreance(db::Query& q) {
    receipts::CreanceOfferte c;
    const auto texte = [&](int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); };
    c.creanceId = q.Fields(0).AsLargeInt();
    c.numero = texte(1);
    c.reference = texte(2);
    c.montantRealise = q.Fields(3).AsCurrency();
    c.montantTotal = q.Fields(4).AsCurrency();
    c.trimestreId = q.Fields(5).IsNull() ? 0 : static_cast<int>(q.Fields(5).AsInteger());
    c.origine = texte(6);
    c.compteId = q.Fields(7).IsNull() ? 0 : q.Fields(7).AsLargeInt();
    c.compteNumero = texte(8);
    c.etablissementId = texte(9);
    c.debiteur = texte(10);
    c.adresse1 = texte(11);
    c.adresse2 = texte(12);
    c.codePostal = texte(13);
    c.ville = texte(14);
    // Empty for a receivable that is not a pupil's or has no debtor. Otherwise it is the debtor's
    // flag, a dash, then 'FRSCO' if the account has that function: a flag of 'O' reads "O-FRSCO"
    // or "O-".
    c.okPourPrelever = texte(15);
    c.dateCreance = q.Fields(16).IsNull() ? QDate() : q.Fields(16).AsDate();
    c.debutPrelev = q.Fields(17).IsNull() ? QDate() : q.Fields(17).AsDate();
    c.exercice = q.Fields(18).IsNull() ? 0 : static_cast<int>(q.Fields(18).AsInteger());
    return c;
}

// The receivable's columns LireCreance reads; the pupil and its debtor are joined to pupils'
// receivables only.
const QString kColonnesCreance = QStringLiteral(
    "SELECT C.CREANCE_ID, C.NUMERO, V.REFERENCE, C.MONTANT_REALISE, V.MONTANT_TOTAL, C.TRIMESTRE_ID, C.ORIGINE, "
    "V.COMPTE_CG_ID, G.NUMERO, C.ETABLISSEMENT_ID, V.DEBITEUR, V.ADRESSE_1, V.ADRESSE_2, "
    "V.CODE_POSTAL, V.VILLE, CASE WHEN C.ORIGINE = '1' AND D.DEBITEUR_ID IS NOT NULL THEN CONCAT(D.OK_POUR_PRELEVER, '-', "
    "COALESCE(FR.FONCTION_ID, '')) END, C.DATE_CREANCE, D.DEBUT_PRELEV, C.EXERCICE "
    "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ANNULEE = 'N' AND V.ARCHIVE = 'N' "
    "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
    "LEFT JOIN ELEVES EL ON C.ORIGINE = '1' AND EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND EL.NUMERO = C.NUMERO_ELEVE "
    "LEFT JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
    "LEFT JOIN FONCTION_COMPTE FR ON FR.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND FR.FONCTION_ID = 'FRSCO' ");

}  // namespace

// Lists the receivables that the line at `index` may be tied to; an index outside the lines, such
// as -1, means that no existing line is being edited. The realised amounts returned are net of
// what this unsaved edition frees, so they can differ from the table until Corriger has run.
std::vector<receipts::CreanceOfferte> TdmEncaissementTP::ChargerCreances(const QString& etablissement,
                                                                         const EditionEncaissementTP& edition, int index) {
    const LigneEncaissementTP* editee =
        index >= 0 && static_cast<std::size_t>(index) < edition.lignes.size() ? &edition.lignes[static_cast<std::size_t>(index)]
                                                                              : nullptr;
    QStringList autres = edition.Numeros();
    // One occurrence is removed, that of the edited line. If another line bears the same number it
    // stays in the list, and the receivable is then let in by the :EDITE test.
    if (editee && !editee->numeroCreance.isEmpty()) autres.removeOne(editee->numeroCreance);
    // Removing a line frees its receivable in this edition but not yet in the table, where it may
    // still be fully realised. Listing these numbers apart lets them be offered again.
    QStringList retirees;
    for (const auto& l : edition.supprimees)
        if (l.creanceIdCharge != 0 && !l.numeroCreance.isEmpty()) retirees << l.numeroCreance;
    db::NamedValues v{{QStringLiteral("E"), etablissement},
                      {QStringLiteral("EDITE"), editee && editee->creanceId != 0 ? editee->creanceId : std::int64_t(0)}};
    // The prefixes "u" and "s" keep the parameters of the two lists apart in `v`. A receivable is
    // offered if it has a remainder and no other line uses it, if it is the edited line's own, or
    // if its line was removed and no other line uses it.
    const QString utilise = db::InCondition(QStringLiteral("C.NUMERO"), QStringLiteral("u"), autres, v);
    const QString retire = db::InCondition(QStringLiteral("C.NUMERO"), QStringLiteral("s"), retirees, v);
    auto q = db::OpenStatement(dm_.MyConnection(),
                               kColonnesCreance + QStringLiteral("WHERE C.ETABLISSEMENT_ID = :E AND C.EN_ATTENTE = 'N' AND "
                                                                 "((C.MONTANT_REALISE < V.MONTANT_TOTAL AND NOT (") +
                                   utilise + QStringLiteral(")) OR C.CREANCE_ID = :EDITE OR (") + retire +
                                   QStringLiteral(" AND NOT (") + utilise + QStringLiteral("))) ORDER BY V.REFERENCE, C.NUMERO"),
                               v);
    std::vector<receipts::CreanceOfferte> r;
    for (; !q->Eof(); q->Next()) {
        receipts::CreanceOfferte c = LireCreance(*q);
        // With a total of 100 fully realised, of which the edited line put in 40, the receivable
        // is offered with 60 realised, leaving those 40 to be entered again.
        c.montantRealise = c.montantRealise - RenduPar(c.creanceId, edition, editee);
        r.push_back(std::move(c));
    }
    return r;
}

// Finds pupils' receivables whose number contains `serie`, for an establishment with COMPTA_GENE
// at 'O'. Unlike ChargerCreances, it takes out the amounts of all the receipt's stored lines, not
// just the edited one, and filters on the remainder after that adjustment instead of in the SQL.
std::vector<receipts::CreanceOfferte> TdmEncaissementTP::ChercherCreancesAnterieures(const QString& etablissement,
                                                                                     const QString& serie,
                                                                                     const EditionEncaissementTP& edition) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        kColonnesCreance + QStringLiteral("JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND "
                                          "E.COMPTA_GENE = 'O' WHERE C.ETABLISSEMENT_ID = :E AND C.ORIGINE = '1' AND "
                                          "C.EN_ATTENTE = 'N' AND ") +
            db::LikeCondition(QStringLiteral("C.NUMERO"), QStringLiteral("S")) + QStringLiteral(" ORDER BY C.NUMERO"),
        {{QStringLiteral("E"), etablissement}, {QStringLiteral("S"), db::LikePattern(serie, db::LikeMatch::Contains)}});
    std::vector<receipts::CreanceOfferte> r;
    for (; !q->Eof(); q->Next()) {
        receipts::CreanceOfferte c = LireCreance(*q);
        // What the receipt's stored lines put in it is counted again by the rule, line by line.
        for (const auto& l : edition.lignes)
            if (l.id != -1 && l.creanceIdCharge == c.creanceId) c.montantRealise = c.montantRealise - l.montantAffecte;
        // No edited line is passed: it is among edition.lignes, so the loop above has already
        // taken its amount out, and passing it would take it out twice.
        c.montantRealise = c.montantRealise - RenduPar(c.creanceId, edition, nullptr);
        if (c.montantRealise < c.montantTotal) r.push_back(std::move(c));
    }
    return r;
}

// Checks everything, then writes: every refusal comes before the first UPDATE. `lignes` must hold
// all the remaining lines, unchanged ones included, because the sum and the state are computed
// from them. The receipt's stored amount must equal `montant`, so a correction divides the amount
// differently but does not alter it.
ResultatCorrection TdmEncaissementTP::Corriger(std::int64_t encaissementId, Currency montant,
                                               const std::vector<LigneEncaissementTP>& lignes,
                                               const std::vector<LigneEncaissementTP>& supprimees) {
    using Maj = LigneEncaissementTP::Maj;
    db::Connection& c = dm_.MyConnection();
    if (montant <= Currency()) return Refus(161, QStringLiteral("Le montant doit être strictement positif !"));
    Currency total;
    for (const auto& l : lignes) total += l.montant;
    if (total != montant)
        return Refus(313, QStringLiteral("La somme des montants des lignes d'encaissement doit être égale au montant total "
                                         "de l'encaissement !"));
    // The guard spans the checks and the writes, so that the rows locked below stay locked until
    // Commit. A refusal returns without reaching Commit.
    TransactionGuard tg(dm_);
    // The receipt is locked first: a second user correcting it waits here, then reads what the
    // first one committed.
    if (!db::Exists(c, QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_TP WHERE ENCAISSEMENT_TP_ID = :R AND DATE_VALIDATION "
                                      "IS NULL AND MONTANT = :M FOR UPDATE"),
                    {{QStringLiteral("R"), encaissementId}, {QStringLiteral("M"), total}}))
        return Refus(240, k240);
    const auto inchangee = [&](const LigneEncaissementTP& l) { return Inchangee(encaissementId, l, true); };
    // What each receivable may take: its remainder read now with a lock, plus what this receipt's
    // stored lines gave it and give back by this save.
    std::map<std::int64_t, Currency> delta;  // realised amount's move per receivable
    // Builds the net move per receivable. If a stored line of 50 on receivable 7 is cut to 30 and
    // a new line puts 20 on receivable 9, delta holds -20 for 7 and +20 for 9. Lines not rewritten
    // move nothing and are skipped.
    for (const auto& l : lignes) {
        const bool ecrite = l.maj == Maj::Nouvelle || l.maj == Maj::Modifiee;
        if (!ecrite) continue;
        if (l.id != -1 && l.creanceIdCharge != 0) delta[l.creanceIdCharge] -= l.montantAffecte;
        if (l.creanceId != 0) delta[l.creanceId] += l.montant;
    }
    // A removed line returns its whole amount; if another line takes the same receivable in this
    // save, the two moves offset each other in the same entry.
    for (const auto& l : supprimees)
        if (l.id != -1 && l.creanceIdCharge != 0) delta[l.creanceIdCharge] -= l.montantAffecte;

    // The receipt ends at R if a line left as it was is still at R, otherwise at M if a line is
    // written now or was already at M, otherwise at A. Lines at A, M and R thus give R.
    QString etat = QStringLiteral("A");
    for (const auto& l : lignes) {
        // Done before the `continue` below, so that each stored line is checked and locked even
        // once the state is settled at R.
        if (l.id != -1 && !inchangee(l)) return Refus(240, k240);
        const QString etatLigne = (l.maj == Maj::Nouvelle || l.maj == Maj::Modifiee) ? QStringLiteral("M") : l.etat;
        if (etat == QLatin1String("R")) continue;
        if (l.creanceId == 0) {
            if (etatLigne == QLatin1String("R") || etatLigne == QLatin1String("M")) etat = etatLigne;
        } else if (etatLigne != QLatin1String("M")) {
            if (etatLigne == QLatin1String("R")) etat = etatLigne;
        } else {
            etat = QStringLiteral("M");
        }
    }
    for (const auto& l : lignes) {
        if (l.creanceId == 0 || !(l.maj == Maj::Nouvelle || l.maj == Maj::Modifiee)) continue;
        // The lock keeps another receipt from using up the same remainder between this read and
        // the update of MONTANT_REALISE further down.
        auto v = db::OpenStatement(c, QStringLiteral("SELECT V.MONTANT_TOTAL, C.MONTANT_REALISE FROM CREANCES C JOIN "
                                                     "VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID WHERE C.CREANCE_ID = :C "
                                                     "AND V.ANNULEE = 'N' AND V.ARCHIVE = 'N' FOR UPDATE"),
                                   {{QStringLiteral("C"), l.creanceId}});
        // No row means that the receivable has no live version any more, whether cancelled or
        // archived; message number 0 goes with a text built here.
        if (v->IsEmpty()) return Refus(0, QStringLiteral("La créance ") + l.numeroCreance + QStringLiteral(" a été annulée."));
        // Decided: every line bearing a receivable, new or stored, is bounded at the save by what the
        // receivable can take once this receipt's former lines are given back.
        const Currency reste = v->Fields(0).AsCurrency() - v->Fields(1).AsCurrency();
        // Compares the net move, not the line's amount, so several lines on one receivable are
        // judged together. With a total of 100 and 80 realised, 20 remain: a stored line of 30 may
        // rise to 45 (move of 15) but not to 55 (move of 25).
        if (delta[l.creanceId] > reste) return Refus(240, k240);
    }
    // Removed lines undergo the same check, since deleting a line someone else has altered would
    // give back an amount that is no longer the stored one.
    for (const auto& l : supprimees)
        if (l.id != -1 && !inchangee(l)) return Refus(240, k240);
    // Called with the checks done and the locks held, just before the first write; an empty
    // function is skipped.
    if (sonde) sonde();

    db::Run(c, QStringLiteral("UPDATE ENCAISSEMENTS_TP SET ETAT = :E, MONTANT = :M WHERE ENCAISSEMENT_TP_ID = :R"),
            {{QStringLiteral("E"), etat}, {QStringLiteral("M"), total}, {QStringLiteral("R"), encaissementId}});
    for (const auto& l : lignes) {
        // A line without a receivable number is stored with a NULL receivable. The identifier of a
        // new line is drawn here, and the same set of values serves the INSERT and the UPDATE.
        const db::NamedValues valeurs{{QStringLiteral("G"), Id(l.compteId)},
                                      {QStringLiteral("C"), Id(l.numeroCreance.isEmpty() ? 0 : l.creanceId)},
                                      {QStringLiteral("R"), encaissementId},
                                      {QStringLiteral("M"), l.montant},
                                      {QStringLiteral("X"), l.recetteExterne ? QStringLiteral("O") : QStringLiteral("N")},
                                      {QStringLiteral("REF"), l.reference},
                                      {QStringLiteral("ID"), l.id == -1 ? dm_.GetNewId() : l.id}};
        // A line marked Modifiee with id -1 was edited before it was ever stored, so it has no row
        // to update and is inserted. An unchanged line matches neither branch. Both statements
        // write 'M', in agreement with the state computed above.
        if (l.maj == Maj::Nouvelle || (l.maj == Maj::Modifiee && l.id == -1))
            db::Run(c, QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, COMPTE_CG_ID, CREANCE_ID, "
                                      "ENCAISSEMENT_TP_ID, ETAT, MONTANT, RECETTE_EXTERNE, REFERENCE) VALUES (:ID, :G, :C, :R, "
                                      "'M', :M, :X, :REF)"),
                    valeurs);
        else if (l.maj == Maj::Modifiee)
            db::Run(c, QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET COMPTE_CG_ID = :G, CREANCE_ID = :C, "
                                      "ENCAISSEMENT_TP_ID = :R, ETAT = 'M', MONTANT = :M, RECETTE_EXTERNE = :X, REFERENCE = :REF "
                                      "WHERE LIGNE_ENCAISSEMENT_ID = :ID"),
                    valeurs);
    }
    // A line added and then removed within the same edition has id -1 and no row to delete.
    for (const auto& l : supprimees)
        if (l.id != -1)
            db::Run(c, QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = :L"),
                    {{QStringLiteral("L"), l.id}});
    // The amount is moved by a difference, not overwritten: receivables that merely get money back
    // were not read above, and adding to the current value keeps what other receipts put in them.
    // A zero move, such as a change of reference alone, needs no update.
    for (const auto& [creance, d] : delta)
        if (!d.isZero())
            db::Run(c, QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = MONTANT_REALISE + :D WHERE CREANCE_ID = :C"),
                    {{QStringLiteral("D"), d}, {QStringLiteral("C"), creance}});
    // Lines, receipt and realised amounts become visible to other users together, and the locks
    // are released; a second correction waiting on this receipt then goes on with the new values.
    tg.Commit();
    ResultatCorrection r;
    r.enregistre = true;
    r.etat = etat;
    return r;
}

}  // namespace qor::ledrin::online_payments
