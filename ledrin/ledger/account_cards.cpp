/*
 * Builds the trees from which account cards are chosen, turns ledger entries into card rows with
 * running balances, prints the cards and stores the new ones. A chosen node leads to a fresh
 * reading of its lines, headed by a carry-forward row, and the resulting report goes to the
 * caller's preview. A negative card id in a node stands for the lines still waiting for a card. A
 * new card is stored only when the report signals a completed print: its row is inserted and its
 * lines are stamped in one transaction, which takes them out of the waiting set. Each account's
 * cards form a chain, as a card opens with the totals stored on the one numbered just before it.
 */
#include "ledrin/ledger/account_cards.h"

#include <QObject>
#include <algorithm>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/card_carry_forward.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"

namespace qor::ledrin::ledger {

using account_cards::TnoeudCompte;

namespace {

// Any value other than G is read as I, so the queries below only ever ask for one of these two.
QString genre(QChar valeurs) {
    return valeurs == QLatin1Char('G') ? QStringLiteral("G") : QStringLiteral("I");
}
QString classeFiltre(QChar valeurs, int classe) {
    return valeurs == QLatin1Char('G') && classe > 0 ? QString::number(classe) : QString();
}
QString texteDate(const QDate& d) {
    return formatDate(d, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt);
}
// std::int64_t is long on some platforms, a type distinct from long long. The cast gives the bound
// parameters one type everywhere.
long long id(std::int64_t v) {
    return static_cast<long long>(v);
}

// Lines that wait for a card: not on one, their entry carried by a journal and validated.
const QString kEnAttente = QStringLiteral(
    "L.FICHE_DE_COMPTE_ID IS NULL AND E.JOURNAL_GENERAL_ID IS NOT NULL AND E.DATE_VALIDATION IS NOT NULL");

}  // namespace

TdmVisuFicheCompte::TdmVisuFicheCompte(TdmMain& dm, const SessionContext& etablissement)
    : dm_(dm), session_(etablissement) {}

// Gives the balance on one side only, never negative. With a debit of 120 and a credit of 50, side
// D gives 70 and side C gives 0. Equal totals give zero on both sides, and so does any side other
// than D or C.
Currency TdmVisuFicheCompte::Solde(QChar cote, Currency credit, Currency debit) {
    if (cote == QLatin1Char('D')) return std::max(debit - credit, Currency());
    if (cote == QLatin1Char('C')) return std::max(credit - debit, Currency());
    return Currency();
}

// Lists the accounts having at least one line in an entry carried by a journal, each with its
// waiting node first and then its cards, the highest number first. The waiting node is added
// without checking that anything waits, so choosing it may show only the carry-forward row.
std::vector<TNoeudFiches> TdmVisuFicheCompte::ConstruireArbreParCompte(QChar valeurs, int classe) {
    std::vector<TNoeudFiches> arbre;
    auto comptes = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT DISTINCT C.COMPTE_CG_ID, C.NUMERO FROM COMPTES_CG C "
                       "JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID "
                       "JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
                       "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS "
                       "AND E.JOURNAL_GENERAL_ID IS NOT NULL AND (:CLASSE = '' OR C.CLASSE = :CLASSE) "
                       "ORDER BY C.NUMERO"),
        {{"ETABLISSEMENT_ID", session_.etablissementId},
         {"VALEURS", genre(valeurs)},
         {"CLASSE", classeFiltre(valeurs, classe)}});
    comptes->Open();
    // One statement serves all the accounts: it is closed, bound to the next account and opened
    // again on each turn of the loop.
    auto fiches =
        db::NewStatement(connexion(),
                QStringLiteral("SELECT FICHE_DE_COMPTE_ID, NUMERO_FICHE, DATE_EDITION FROM "
                               "FICHES_DE_COMPTE WHERE COMPTE_CG_ID = :COMPTE ORDER BY NUMERO_FICHE DESC"));
    for (comptes->First(); !comptes->Eof(); comptes->Next()) {
        TNoeudFiches compte;
        compte.noeud.compteId = comptes->Fields(0).AsLargeInt();
        compte.noeud.numero = compte.texte = comptes->Fields(1).AsString();
        // Card number 0 and card id -1 mark the waiting node. EditerFiche relies on the negative
        // id to tell a new card from a reprint.
        compte.enfants.push_back({QStringLiteral("En attente d'édition"),
                                  {compte.noeud.numero, compte.noeud.compteId, {}, 0, -1},
                                  {}});
        fiches->Close();
        db::Bind(*fiches, {{"COMPTE", id(compte.noeud.compteId)}});
        fiches->Open();
        for (fiches->First(); !fiches->Eof(); fiches->Next()) {
            TnoeudCompte n{compte.noeud.numero, compte.noeud.compteId, fiches->Fields(2).AsDate(),
                           fiches->Fields(1).AsInteger(), fiches->Fields(0).AsLargeInt()};
            compte.enfants.push_back(
                {QString::number(n.numeroFiche) + QStringLiteral(" - ") + texteDate(n.dateEdition), n, {}});
        }
        arbre.push_back(std::move(compte));
    }
    return arbre;
}

// Groups the same cards by print date. The waiting node comes first, even when empty, and holds
// only accounts that have a waiting line; the dates follow, latest first, each with its cards in
// account order.
std::vector<TNoeudFiches> TdmVisuFicheCompte::ConstruireArbreParDate(QChar valeurs, int classe) {
    std::vector<TNoeudFiches> arbre;
    const QString v = genre(valeurs), c = classeFiltre(valeurs, classe);
    TNoeudFiches attente{QStringLiteral("En attente d'édition"), {}, {}};
    auto comptes = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT DISTINCT C.COMPTE_CG_ID, C.NUMERO FROM COMPTES_CG C "
                       "JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID "
                       "JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
                       "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS AND ") +
            kEnAttente + QStringLiteral(" AND (:CLASSE = '' OR C.CLASSE = :CLASSE) ORDER BY C.NUMERO"),
        {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", v}, {"CLASSE", c}});
    comptes->Open();
    for (comptes->First(); !comptes->Eof(); comptes->Next()) {
        TnoeudCompte n{comptes->Fields(1).AsString(), comptes->Fields(0).AsLargeInt(), {}, 0, -1};
        attente.enfants.push_back({n.numero, n, {}});
    }
    arbre.push_back(std::move(attente));

    // Shared by the query on the dates and the one on the cards, so that both choose by the same
    // conditions. The join on the lines repeats a card once per line, which is why both queries
    // need DISTINCT.
    const QString fichesDe = QStringLiteral(
        "FROM FICHES_DE_COMPTE F JOIN COMPTES_CG C ON C.COMPTE_CG_ID = F.COMPTE_CG_ID "
        "JOIN LIGNES_ECRITURES L ON L.FICHE_DE_COMPTE_ID = F.FICHE_DE_COMPTE_ID "
        "JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
        "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS AND E.JOURNAL_GENERAL_ID IS "
        "NOT NULL "
        "AND E.DATE_VALIDATION IS NOT NULL AND (:CLASSE = '' OR C.CLASSE = :CLASSE) ");
    auto dates = db::NewStatement(connexion(),
                         QStringLiteral("SELECT DISTINCT F.DATE_EDITION ") + fichesDe +
                             QStringLiteral("ORDER BY F.DATE_EDITION DESC"),
                         {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", v}, {"CLASSE", c}});
    dates->Open();
    // The date parameter is left unbound here; the loop below binds it before each opening.
    auto cartes = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT DISTINCT F.FICHE_DE_COMPTE_ID, F.NUMERO_FICHE, C.NUMERO, C.COMPTE_CG_ID ") +
            fichesDe + QStringLiteral("AND F.DATE_EDITION = :DATE ORDER BY C.NUMERO, F.NUMERO_FICHE DESC"),
        {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", v}, {"CLASSE", c}});
    for (dates->First(); !dates->Eof(); dates->Next()) {
        const QDate jour = dates->Fields(0).AsDate();
        TNoeudFiches date{texteDate(jour), {}, {}};
        date.noeud.dateEdition = jour;
        cartes->Close();
        db::Bind(*cartes, {{"DATE", jour}});
        cartes->Open();
        for (cartes->First(); !cartes->Eof(); cartes->Next()) {
            TnoeudCompte n{cartes->Fields(2).AsString(), cartes->Fields(3).AsLargeInt(), jour,
                           cartes->Fields(1).AsInteger(), cartes->Fields(0).AsLargeInt()};
            date.enfants.push_back(
                {n.numero + QStringLiteral(" fiche ") + QString::number(n.numeroFiche), n, {}});
        }
        // A date under which the second query found no card is left out of the tree.
        if (!date.enfants.empty()) arbre.push_back(std::move(date));
    }
    return arbre;
}

// For an account with cards 1 to 3, number 0 gives card 3, number 2 gives card 2, and number 5
// gives nothing. The descending order with a limit of one makes the same query serve both uses.
std::optional<TDerniereFiche> TdmVisuFicheCompte::fiche(std::int64_t compteId, int numero) {
    // numero 0: the account's last card.
    auto q =
        db::NewStatement(connexion(),
                QStringLiteral("SELECT NUMERO_FICHE, TOTAL_DEBITEUR, TOTAL_CREDITEUR FROM FICHES_DE_COMPTE "
                               "WHERE COMPTE_CG_ID = :COMPTE AND (:NUMERO = 0 OR NUMERO_FICHE = :NUMERO) "
                               "ORDER BY NUMERO_FICHE DESC LIMIT 1"),
                {{"COMPTE", id(compteId)}, {"NUMERO", numero}});
    q->Open();
    if (q->IsEmpty()) return std::nullopt;
    return TDerniereFiche{q->Fields(0).AsInteger(), q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency()};
}

std::optional<TDerniereFiche> TdmVisuFicheCompte::DerniereFiche(std::int64_t compteId) {
    return fiche(compteId, 0);
}

QString TdmVisuFicheCompte::libelle(std::int64_t compteId) {
    auto q =
        db::NewStatement(connexion(), QStringLiteral("SELECT LIBELLE FROM COMPTES_CG WHERE COMPTE_CG_ID = :COMPTE"),
                {{"COMPTE", id(compteId)}});
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0).AsString();
}

// Without an earlier card the row holds zeros, not unset amounts. It must be the first row of a
// grid, because CalculerSoldes sums from the top and takes its opening totals from it.
TLigneFiche TdmVisuFicheCompte::ligneReport(std::optional<TDerniereFiche> precedente) {
    TLigneFiche r;
    r.reference = QStringLiteral("REPORT");
    r.debit = precedente ? precedente->totalDebit : Currency();
    r.credit = precedente ? precedente->totalCredit : Currency();
    return r;
}

// Turns one entry into the rows its account shows. Two lines give one row. With more lines, an own
// debit of 100 against credits of 60 and 40 gives two rows, debit 60 and debit 40. If the
// counterparts lie on both sides, say credit 150 and debit 50, a split would not be meaningful and
// a single row of debit 100 is given.
std::vector<TLigneFiche> TdmVisuFicheCompte::LignesEcriture(const std::vector<TLigneEcriture>& lignes,
                                                            std::int64_t compteId) {
    auto propre = [compteId](const TLigneEcriture& l) { return l.compteId == compteId; };
    auto numero = [](const TLigneEcriture& l) {
        return QString::number(l.numeroEcriture) + QStringLiteral(" - ") + QString::number(l.numeroLigne);
    };
    std::vector<TLigneFiche> rangs;
    if (lignes.size() == 2) {
        // The first line is tested and the second is taken for the account's own otherwise. This
        // holds because the entries passed by ajouterLignes have a line on the account. If both
        // lines are on it, the first is shown and the second is its counterpart.
        const bool premiere = propre(lignes[0]);
        const TLigneEcriture& p = premiere ? lignes[0] : lignes[1];
        const TLigneEcriture& autre = premiere ? lignes[1] : lignes[0];
        TLigneFiche r;
        r.date = p.date;
        r.reference = p.reference;
        r.debit = p.debit;
        r.credit = p.credit;
        r.contrepartie = autre.compte;
        r.numero = numero(autre);
        rangs.push_back(r);
        return rangs;
    }
    // The side of the account's own lines (the last one decides) and the counterpart lines per side.
    QChar cote = QLatin1Char('D');
    // A side is told by whether the debit is set, not by its amount: a stored debit of zero still
    // counts as a debit, and a line without a debit counts as a credit.
    int contrepartiesDebit = 0, contrepartiesCredit = 0;
    for (const TLigneEcriture& l : lignes) {
        if (propre(l))
            cote = l.debit ? QLatin1Char('D') : QLatin1Char('C');
        else if (l.debit)
            ++contrepartiesDebit;
        else
            ++contrepartiesCredit;
    }
    // True when some counterpart stands on the same side as the account's own lines, so that the
    // counterpart amounts no longer add up to the own amount by themselves.
    const bool memeCote = cote == QLatin1Char('D') ? contrepartiesDebit > 0 : contrepartiesCredit > 0;
    if (!memeCote) {
        // One row per counterpart line, its amount on the account's side.
        for (const TLigneEcriture& l : lignes) {
            if (propre(l)) continue;
            TLigneFiche r;
            r.date = l.date;
            r.numero = numero(l);
            r.reference = l.reference;
            r.contrepartie = l.compte;
            // The sides are swapped on purpose: a counterpart credited with 60 explains 60 of the
            // account's debit, so the row shows it as a debit.
            r.debit = l.credit;
            r.credit = l.debit;
            rangs.push_back(r);
        }
        return rangs;
    }
    // Counterparts on both sides: one row summing the own lines, described by the last counterpart
    // line of the opposite side.
    TLigneFiche r;
    Currency debit, credit;
    // The date, reference and number come from the first own line only, while the amounts add up
    // over all of them. The loop that follows may replace the reference and number, but not the
    // date.
    bool premiere = true;
    for (const TLigneEcriture& l : lignes) {
        if (!propre(l)) continue;
        debit += l.debit.value_or(Currency());
        credit += l.credit.value_or(Currency());
        if (premiere) {
            r.date = l.date;
            r.reference = l.reference;
            r.numero = numero(l);
            premiere = false;
        }
    }
    r.debit = debit;
    r.credit = credit;
    // Each match overwrites the one before, so the last opposite line stays. If there is none, the
    // row keeps the first own line's reference and number, and its counterpart account stays
    // empty.
    for (const TLigneEcriture& l : lignes) {
        const bool opposee = cote == QLatin1Char('D') ? !l.debit : l.debit.has_value();
        if (propre(l) || !opposee) continue;
        r.reference = l.reference;
        r.contrepartie = l.compte;
        r.numero = numero(l);
    }
    rangs.push_back(r);
    return rangs;
}

// Works from the first row down and starts again from zero on each call, so the carry-forward row
// must already be in place. After a carry-forward of debit 100 and credit 40 the debit balance is
// 60; a following credit of 80 brings the totals to 100 and 120, hence a credit balance of 20 and
// no debit balance.
void TdmVisuFicheCompte::CalculerSoldes(std::vector<TLigneFiche>& lignes) {
    Currency debit, credit;
    for (TLigneFiche& l : lignes) {
        debit += l.debit.value_or(Currency());
        credit += l.credit.value_or(Currency());
        l.cumulD = debit;
        l.cumulC = credit;
        l.soldeD = Solde(QLatin1Char('D'), credit, debit);
        l.soldeC = Solde(QLatin1Char('C'), credit, debit);
    }
}

// Finds the account's entries that satisfy the condition, then reads all the lines of each, since
// the rows also need the counterpart accounts. The condition is put into the SQL as it stands:
// callers pass fixed text, and a value goes through the FICHE parameter.
void TdmVisuFicheCompte::ajouterLignes(TGrilleFiche& grille, std::int64_t compteId, const QString& condition,
                                       const db::Value& valeur) {
    auto ecritures =
        db::NewStatement(connexion(),
                QStringLiteral("SELECT L.ECRITURE_ID FROM LIGNES_ECRITURES L JOIN ECRITURES E "
                               "ON E.ECRITURE_ID = L.ECRITURE_ID WHERE L.COMPTE_CG_ID = :COMPTE AND ") +
                    condition + QStringLiteral(" ORDER BY E.NUMERO_ECRITURE, L.NUMERO_LIGNE"),
                {{"COMPTE", id(compteId)}});
    // The waiting condition has no such parameter, so the value is bound only if the text contains
    // it.
    if (ecritures->FindParam(QStringLiteral("FICHE")))
        ecritures->ParamByName(QStringLiteral("FICHE")).SetValue(valeur);
    ecritures->Open();
    auto lignes =
        db::NewStatement(connexion(),
                QStringLiteral("SELECT L.COMPTE_CG_ID, E.DATE_VALIDATION, E.NUMERO_ECRITURE, L.NUMERO_LIGNE, "
                               "L.REFERENCE, L.DEBIT, L.CREDIT, C.NUMERO FROM LIGNES_ECRITURES L "
                               "JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
                               "LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                               "WHERE L.ECRITURE_ID = :ECRITURE ORDER BY L.NUMERO_LIGNE"));
    // An entry with several lines on the account comes back once per line. Only the preceding id
    // is compared, so the skip depends on the query's order by entry number keeping those lines
    // together; without it, the entry's rows would be added twice.
    std::int64_t precedente = -1;
    for (ecritures->First(); !ecritures->Eof(); ecritures->Next()) {
        const std::int64_t ecriture = ecritures->Fields(0).AsLargeInt();
        if (ecriture == precedente) continue;  // each entry once per account
        precedente = ecriture;
        lignes->Close();
        db::Bind(*lignes, {{"ECRITURE", id(ecriture)}});
        lignes->Open();
        std::vector<TLigneEcriture> entree;
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            TLigneEcriture l;
            // A line without an account is kept by the left join and gets -1, which matches no
            // account shown here, so it counts as a counterpart.
            l.compteId = lignes->Fields(0).IsNull() ? -1 : lignes->Fields(0).AsLargeInt();
            l.date = lignes->Fields(1).AsDate();
            l.numeroEcriture = lignes->Fields(2).AsInteger();
            l.numeroLigne = lignes->Fields(3).AsInteger();
            l.reference = lignes->Fields(4).AsString();
            // A null amount stays unset instead of becoming zero, because LignesEcriture decides
            // the side of a line by which amount is present.
            if (!lignes->Fields(5).IsNull()) l.debit = lignes->Fields(5).AsCurrency();
            if (!lignes->Fields(6).IsNull()) l.credit = lignes->Fields(6).AsCurrency();
            l.compte = lignes->Fields(7).AsString();
            entree.push_back(l);
        }
        for (TLigneFiche& r : LignesEcriture(entree, compteId)) grille.fiche.lignes.push_back(std::move(r));
        // These ids are what creerFiches later uses to stamp the lines that were printed, and no
        // others.
        grille.ecritures.push_back(ecriture);
    }
    CalculerSoldes(grille.fiche.lignes);
}

TGrilleFiche TdmVisuFicheCompte::AfficherLignesEnAttente(const TnoeudCompte& noeud) {
    TGrilleFiche g;
    const auto derniere = DerniereFiche(noeud.compteId);
    g.fiche.compteId = noeud.compteId;
    g.fiche.compte = noeud.numero;
    g.fiche.libelle = libelle(noeud.compteId);
    // The next number is only proposed here, 4 after card 3 or 1 for an account without cards.
    // Nothing is reserved until creerFiches inserts the card.
    g.fiche.numero = derniere ? derniere->numero + 1 : 1;
    g.fiche.lignes.push_back(ligneReport(derniere));
    ajouterLignes(g, noeud.compteId, kEnAttente, db::Value());
    return g;
}

// Shows a stored card again from the lines stamped with its id. Its opening totals come from the
// card numbered one lower; card 1, or a card whose predecessor is not found, opens with zeros.
TGrilleFiche TdmVisuFicheCompte::AfficherLignesFiche(const TnoeudCompte& noeud) {
    TGrilleFiche g;
    g.fiche.compteId = noeud.compteId;
    g.fiche.compte = noeud.numero;
    g.fiche.libelle = libelle(noeud.compteId);
    g.fiche.numero = noeud.numeroFiche;
    g.fiche.lignes.push_back(
        ligneReport(noeud.numeroFiche > 1 ? fiche(noeud.compteId, noeud.numeroFiche - 1) : std::nullopt));
    ajouterLignes(g, noeud.compteId, QStringLiteral("L.FICHE_DE_COMPTE_ID = :FICHE"),
                  db::Value(id(noeud.ficheId)));
    return g;
}

// Stores all the cards of one print or none: an exception on any of them skips the Commit, shows
// the caller's warning and returns false. An empty list commits nothing and returns true. The
// exception is caught here because this runs from a Qt signal, and Qt does not support exceptions
// passing through signal delivery.
bool TdmVisuFicheCompte::creerFiches(const std::vector<const TGrilleFiche*>& grilles,
                                     const QString& avertissement) {
    try {
        TransactionGuard transaction(dm_, true);
        for (const TGrilleFiche* g : grilles) {
            const std::int64_t ficheId = dm_.GetNewId();
            // The totals are the numbers the card printed, never read back from their text.
            db::Run(
                connexion(),
                QStringLiteral(
                    "INSERT INTO FICHES_DE_COMPTE (FICHE_DE_COMPTE_ID, COMPTE_CG_ID, NUMERO_FICHE, "
                    "DATE_EDITION, TOTAL_DEBITEUR, TOTAL_CREDITEUR) VALUES (:ID, :COMPTE, :NUMERO, "
                    ":DATE_EDITION, :DEBIT, :CREDIT)"),
                {{"ID", id(ficheId)},
                 {"COMPTE", id(g->fiche.compteId)},
                 {"NUMERO", g->fiche.numero},
                 {"DATE_EDITION", session_.dateTravail},
                 {"DEBIT", g->fiche.totalDebit()},
                 {"CREDIT", g->fiche.totalCredit()}});
            // Counts the lines actually updated. The update touches only lines still without a
            // card, so a line stamped since the preview was built keeps its first card.
            std::int64_t estampillees = 0;
            for (const std::int64_t ecriture : g->ecritures) {
                estampillees += db::Run(
                    connexion(),
                    QStringLiteral("UPDATE LIGNES_ECRITURES SET FICHE_DE_COMPTE_ID = :FICHE WHERE "
                                   "ECRITURE_ID = :ECRITURE "
                                   "AND COMPTE_CG_ID = :COMPTE AND FICHE_DE_COMPTE_ID IS NULL"),
                    {{"FICHE", id(ficheId)}, {"ECRITURE", id(ecriture)}, {"COMPTE", id(g->fiche.compteId)}});
            }
            // Another user took these lines meanwhile: a card of nothing is not stored.
            if (estampillees == 0) throw EQorError(QStringLiteral("Aucune ligne en attente de fiche."));
        }
        transaction.Commit();
        return true;
    } catch (const std::exception&) {
        MessageDlgQOR(avertissement, mtWarning, mbOKOnly, 0);
        return false;
    }
}

// Prints one card. A new card needs the right to write and at least one movement, and the result
// tells whether it was stored; an existing card is shown again without being recorded, and the
// result does not depend on whether it was printed.
TIssueFiche TdmVisuFicheCompte::EditerFiche(const TnoeudCompte& noeud, QChar valeurs, bool lectureEcriture,
                                            const TEntetePage& entete, const TApercu& apercu) {
    if (noeud.compteId < 0) return TIssueFiche::Echec;
    const bool nouvelle = noeud.ficheId < 0;
    if (nouvelle && !lectureEcriture) {
        MessageDlgQOR(
            QStringLiteral("Votre profil ne vous permet pas d'éditer une nouvelle fiche de compte."),
            mtWarning, mbOKOnly, 0);
        return TIssueFiche::Refusee;
    }
    // Read again from the base: the card shows what is stored now.
    const TGrilleFiche grille = nouvelle ? AfficherLignesEnAttente(noeud) : AfficherLignesFiche(noeud);
    if (nouvelle && !grille.AMouvements()) return TIssueFiche::AucuneLigne;
    auto etat = CreerEtatFiches({grille.fiche}, valeurs, false, entete);
    bool creee = false;
    if (nouvelle) {
        // A second print from the same preview stores nothing more.
        QObject::connect(etat.get(), &report::Report::printingCompleted, [&] {
            // The flag takes the result of the storing, so it stays false after a failure and a
            // later print from the same preview tries again.
            if (!creee)
                creee = creerFiches(
                    {&grille}, QStringLiteral("La fiche de compte n'a pas pu être créée, fermez le fenêtre "
                                              "d'édition et recommencez l'opération"));
        });
    }
    // The preview has to last until the user has finished. The signal handler refers to local
    // variables of this method, and the flag it sets is read just below.
    apercu(*etat);
    if (!nouvelle) return TIssueFiche::Reeditee;
    // Done for a new card whether or not it was printed, once the preview has ended.
    TdmMAJFichesDeComptes(dm_, session_).MettreAJourReports(noeud.compteId);
    return creee ? TIssueFiche::Imprimee : TIssueFiche::NonImprimee;
}

// Prints the cards of a whole tree node in one report, either the waiting lines of several
// accounts or the cards of one date. The new cards are stored together by a single call, so a
// failure on one leaves none of them stored.
TIssueFiche TdmVisuFicheCompte::EditerTout(const TNoeudFiches& noeud, bool enAttente, QChar valeurs,
                                           const TEntetePage& entete, const TApercu& apercu) {
    std::vector<TGrilleFiche> grilles;
    QStringList comptes;
    for (const TNoeudFiches& enfant : noeud.enfants) {
        const QString compte = QString::number(enfant.noeud.compteId);
        // A date may hold several cards of the same account; the account is listed once so that
        // its carry-forwards are updated once.
        if (!comptes.contains(compte)) comptes << compte;
        grilles.push_back(enAttente ? AfficherLignesEnAttente(enfant.noeud)
                                    : AfficherLignesFiche(enfant.noeud));
    }
    if (grilles.empty()) return TIssueFiche::AucuneLigne;
    std::vector<TFicheImprimee> fiches;
    // Holds pointers into grilles, which must therefore not grow or move from here until the
    // preview has ended. A waiting card without movements is still printed with the others but is
    // left out of this list, so it is not stored.
    std::vector<const TGrilleFiche*> aCreer;
    for (const TGrilleFiche& g : grilles) {
        fiches.push_back(g.fiche);
        if (g.AMouvements()) aCreer.push_back(&g);
    }
    auto etat = CreerEtatFiches(fiches, valeurs, true, entete);
    bool creees = !enAttente;  // a date node never stores anything
    QObject::connect(etat.get(), &report::Report::printingCompleted, [&] {
        if (!creees)
            creees = creerFiches(
                aCreer, QStringLiteral("Les fiches de compte n'ont pas pu être créées, fermez le fenêtre "
                                       "d'édition et recommencez l'opération"));
    });
    apercu(*etat);
    if (!enAttente) return TIssueFiche::Reeditee;
    // The ids are sorted as text, so 10 comes before 9; they are turned back into numbers for the
    // update.
    comptes.sort();
    TdmMAJFichesDeComptes maj(dm_, session_);
    for (const QString& compte : comptes) maj.MettreAJourReports(compte.toLongLong());
    return creees ? TIssueFiche::Imprimee : TIssueFiche::NonImprimee;
}

}  // namespace qor::ledrin::ledger
