#include "ledrin/ledger/balances.h"

#include <map>

#include "framework/tools.h"
#include "platform/db/statement.h"

namespace qor::ledrin::ledger {

namespace {

QString droite(const QString& s) {
    QString r = s;
    while (!r.isEmpty() && r.back().isSpace()) r.chop(1);
    return r;
}

std::optional<Currency> somme(const db::Field& f) {
    if (f.IsNull()) return std::nullopt;
    return f.AsCurrency();
}

Currency val(const std::optional<Currency>& c) { return c.value_or(Currency()); }

void ajouter(std::optional<Currency>& total, const std::optional<Currency>& v) {
    if (v) total = val(total) + *v;
}

// Accounts under the inactive-value root (an empty root designates none).
const char* kInactif = "(:RACINE <> '' AND LEFT(C.NUMERO, CHAR_LENGTH(:RACINE)) = :RACINE)";

// Opening lines: entries of origin "BE" on accounts whose reference does not carry "BLOUV";
// operation lines: entries of another origin, or of any origin on the "BLOUV" accounts. An entry
// without origin feeds neither (only the totals of all lines).
// The lines are summed first, per account and origin, straight from the index that holds all the
// sums read (the account, the entry's origin copied on the line by the server, the amounts), in the
// index's order: no line's row and no entry is read. Those few sums per account are then split into
// opening and operations by the account's "BLOUV" function. (The optimiser would otherwise compute
// the per-account sums again for each account, reading the index through a temporary table.)
const char* kSommesLignes =
    "(SELECT L.COMPTE_CG_ID, L.ORIGINE, SUM(L.DEBIT) AS DEBIT, SUM(L.CREDIT) AS CREDIT "
    "FROM %1 GROUP BY L.COMPTE_CG_ID, L.ORIGINE) S ";

const char* kSommes =
    "SUM(S.DEBIT) AS DEBIT, SUM(S.CREDIT) AS CREDIT, "
    "SUM(CASE WHEN S.ORIGINE = 'BE' AND B.COMPTE_REFERENCE_ID IS NULL THEN S.DEBIT END) AS DEBITBE, "
    "SUM(CASE WHEN S.ORIGINE = 'BE' AND B.COMPTE_REFERENCE_ID IS NULL THEN S.CREDIT END) AS CREDITBE, "
    "SUM(CASE WHEN S.ORIGINE IS NOT NULL AND (S.ORIGINE <> 'BE' OR B.COMPTE_REFERENCE_ID IS NOT NULL) "
    "    THEN S.DEBIT END) AS DEBITOP, "
    "SUM(CASE WHEN S.ORIGINE IS NOT NULL AND (S.ORIGINE <> 'BE' OR B.COMPTE_REFERENCE_ID IS NOT NULL) "
    "    THEN S.CREDIT END) AS CREDITOP, "
    "SUM(CASE WHEN S.ORIGINE = 'BE' THEN S.DEBIT END) AS DEBITBEO, "
    "SUM(CASE WHEN S.ORIGINE = 'BE' THEN S.CREDIT END) AS CREDITBEO, "
    "SUM(CASE WHEN S.ORIGINE <> 'BE' THEN S.DEBIT END) AS DEBITOPO, "
    "SUM(CASE WHEN S.ORIGINE <> 'BE' THEN S.CREDIT END) AS CREDITOPO ";

const char* kJointures =
    "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = S.COMPTE_CG_ID "
    "LEFT JOIN FONCTION_COMPTE B ON B.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND B.FONCTION_ID = 'BLOUV' ";

QString conditionValeurs(QChar valeurs) {
    if (valeurs == QLatin1Char('I')) return QStringLiteral(" AND ") + QLatin1String(kInactif);
    if (valeurs == QLatin1Char('G')) return QStringLiteral(" AND NOT ") + QLatin1String(kInactif);
    return QString();
}

TSommesCompte lireSommes(db::Query& q) {
    TSommesCompte s;
    s.compteId = q.FieldByName(QStringLiteral("COMPTE_CG_ID")).AsLargeInt();
    s.numero = droite(q.FieldByName(QStringLiteral("NUMERO")).AsString());
    s.libelle = droite(q.FieldByName(QStringLiteral("LIBELLE")).AsString());
    s.classe = droite(q.FieldByName(QStringLiteral("CLASSE")).AsString());
    const auto f = [&q](const char* n) { return somme(q.FieldByName(QString::fromLatin1(n))); };
    s.debit = f("DEBIT");
    s.credit = f("CREDIT");
    s.debitBE = f("DEBITBE");
    s.creditBE = f("CREDITBE");
    s.debitOP = f("DEBITOP");
    s.creditOP = f("CREDITOP");
    s.debitBEOrigine = f("DEBITBEO");
    s.creditBEOrigine = f("CREDITBEO");
    s.debitOPOrigine = f("DEBITOPO");
    s.creditOPOrigine = f("CREDITOPO");
    return s;
}

// Amount columns of the two layouts: debit sides, credit sides, balances.
constexpr int kTotalDebit = 1, kTotalCredit = 2, kTotalSoldeD = 3, kTotalSoldeC = 4;
constexpr int kDetDebitBE = 1, kDetDebitOP = 2, kDetDebit = 3, kDetCreditBE = 4, kDetCreditOP = 5, kDetCredit = 6,
              kDetSoldeD = 7, kDetSoldeC = 8;

void ecrire(TGrilleBalance& g, int c, int r, const std::optional<Currency>& v) {
    if (v) g.SetMontant(c, r, *v);
}

}  // namespace

// ---- tree ----------------------------------------------------------------------------------------

TNoeudBalance& TNoeudBalance::Ajouter(const QString& texte, std::unique_ptr<TnoeudCompte> data) {
    enfants_.push_back(std::make_unique<TNoeudBalance>(texte, this));
    enfants_.back()->data_ = std::move(data);
    return *enfants_.back();
}

// ---- grid ----------------------------------------------------------------------------------------

void TGrilleBalance::SetRowCount(int n) {
    cells_.resize(static_cast<size_t>(std::max(n, 0)));
    for (auto& row : cells_) row.resize(static_cast<size_t>(cols_));
}

void TGrilleBalance::SetColCount(int n) {
    cols_ = std::max(n, 0);
    widths_.resize(static_cast<size_t>(cols_), 130);
    for (auto& row : cells_) row.resize(static_cast<size_t>(cols_));
}

TGrilleBalance::Cellule& TGrilleBalance::at(int c, int r) {
    return cells_.at(static_cast<size_t>(r)).at(static_cast<size_t>(c));
}

QString TGrilleBalance::Cell(int c, int r) const {
    if (r < 0 || r >= RowCount() || c < 0 || c >= cols_) return QString();
    return cells_[static_cast<size_t>(r)][static_cast<size_t>(c)].texte;
}

std::optional<Currency> TGrilleBalance::Montant(int c, int r) const {
    if (r < 0 || r >= RowCount() || c < 0 || c >= cols_) return std::nullopt;
    return cells_[static_cast<size_t>(r)][static_cast<size_t>(c)].montant;
}

void TGrilleBalance::SetTexte(int c, int r, const QString& texte) { at(c, r) = {texte, std::nullopt}; }

void TGrilleBalance::SetMontant(int c, int r, Currency montant) { at(c, r) = {MontantToStr(montant), montant}; }

void TGrilleBalance::EffacerCellules() {
    for (auto& row : cells_)
        for (auto& cell : row) cell = {};
}

// ---- module --------------------------------------------------------------------------------------

TdmBalances::TdmBalances(TdmMain& dm, const SessionContext& etablissement) : dm_(dm), session_(etablissement) {
    auto q = db::NewStatement(dm_.MyConnection(),
                             QStringLiteral("SELECT R.RACINE FROM RACINES R JOIN FONCTION_RACINE F ON F.RACINE_ID = "
                                            "R.RACINE_ID WHERE F.FONCTION_ID = 'VALIN' ORDER BY R.RACINE_ID"));
    q->Open();
    if (!q->IsEmpty()) racine_ = q->Fields(0).AsString().trimmed();
}

TdmBalances::~TdmBalances() = default;

bool TdmBalances::EstValeurInactive(const QString& numero) const {
    return !racine_.isEmpty() && numero.startsWith(racine_);
}

Currency TdmBalances::Solde(QChar type, Currency debit, Currency credit) {
    if (type == QLatin1Char('D') && debit - credit > Currency()) return debit - credit;
    if (type == QLatin1Char('C') && credit - debit > Currency()) return credit - debit;
    return Currency();
}

std::vector<TSommesCompte> TdmBalances::SommesComptes(QChar valeurs, const QString& prefixe,
                                                      std::optional<std::int64_t> compteId) {
    // The accounts kept: one account, or the class (prefix) and kind of values asked.
    QString comptes;
    if (compteId) {
        comptes = QStringLiteral(" AND C.COMPTE_CG_ID = :COMPTE");
    } else {
        comptes = conditionValeurs(valeurs);
        if (!prefixe.isEmpty()) comptes += QStringLiteral(" AND LEFT(C.NUMERO, CHAR_LENGTH(:PREFIXE)) = :PREFIXE");
    }
    // A part of the balance (one account, a class, the inactive values) sums the lines of its own
    // accounts only: the accounts are chosen first, then each one's lines are read from the index. The
    // whole balance of a kind of values (all but the few inactive accounts) reads the index through, in
    // its order, and the accounts it does not show are left out when the sums meet the accounts: one
    // pass over the index costs less than a range of it per account, sorted again afterwards.
    const QString index = QStringLiteral("LIGNES_ECRITURES L FORCE INDEX (IX_LIGNES_ECRITURES_BALANCE) ");
    const bool partie = compteId || !prefixe.isEmpty() || valeurs == QLatin1Char('I');
    QString lignes = index;
    if (compteId)
        lignes += QStringLiteral("WHERE L.COMPTE_CG_ID = :COMPTE");
    else if (partie)
        lignes = QStringLiteral("COMPTES_CG C STRAIGHT_JOIN ") + index +
                 QStringLiteral("ON L.COMPTE_CG_ID = C.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = :ETAB") + comptes;
    QString sql = QStringLiteral("SET STATEMENT optimizer_switch = 'split_materialized=off' FOR "
                                 "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, C.CLASSE, ") +
                  QLatin1String(kSommes) + QStringLiteral("FROM ") + QString::fromLatin1(kSommesLignes).arg(lignes) +
                  QLatin1String(kJointures) + QStringLiteral("WHERE C.ETABLISSEMENT_ID = :ETAB") + comptes;
    sql += QStringLiteral(" GROUP BY C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, C.CLASSE ORDER BY C.NUMERO");
    auto q = db::NewStatement(dm_.MyConnection(), sql, {{"ETAB", session_.etablissementId}});
    if (q->FindParam(QStringLiteral("RACINE"))) q->ParamByName(QStringLiteral("RACINE")).SetAsString(racine_);
    if (q->FindParam(QStringLiteral("PREFIXE"))) q->ParamByName(QStringLiteral("PREFIXE")).SetAsString(prefixe);
    if (compteId) q->ParamByName(QStringLiteral("COMPTE")).SetAsInteger(*compteId);
    q->Open();
    std::vector<TSommesCompte> out;
    out.reserve(static_cast<size_t>(q->RecordCount()));
    for (q->First(); !q->Eof(); q->Next()) out.push_back(lireSommes(*q));
    return out;
}

void TdmBalances::AjouterClasse(TNoeudBalance& racine, const QString& cle) {
    // The tree needs the accounts that have lines, not their sums: one probe of the line index per
    // account rather than a sum of every line of the class.
    const bool inactives = cle == QLatin1String("88");
    // (Kept a probe per account: turned into a semi-join, the optimiser would read every line.)
    QString sql = QStringLiteral(
        "SET STATEMENT optimizer_switch = 'exists_to_in=off,semijoin=off' FOR "
        "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE FROM COMPTES_CG C WHERE C.ETABLISSEMENT_ID = :ETAB "
        "AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = C.COMPTE_CG_ID LIMIT 1)");
    sql += conditionValeurs(inactives ? QLatin1Char('I') : QLatin1Char('G'));
    if (!inactives) sql += QStringLiteral(" AND LEFT(C.NUMERO, CHAR_LENGTH(:PREFIXE)) = :PREFIXE");
    sql += QStringLiteral(" ORDER BY C.NUMERO");
    auto q = db::NewStatement(dm_.MyConnection(), sql, {{"ETAB", session_.etablissementId}});
    q->ParamByName(QStringLiteral("RACINE")).SetAsString(racine_);
    if (!inactives) q->ParamByName(QStringLiteral("PREFIXE")).SetAsString(cle);
    q->Open();
    if (q->IsEmpty()) return;
    TNoeudBalance& classe = racine.Ajouter(QStringLiteral("Classe ") + (inactives ? QStringLiteral("8") : cle));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString numero = droite(q->Fields(1).AsString());
        classe.Ajouter(numero, std::make_unique<TnoeudCompte>(TnoeudCompte{
                                   numero, QString::number(q->Fields(0).AsLargeInt()), droite(q->Fields(2).AsString())}));
    }
}

// ---- grid filling --------------------------------------------------------------------------------

void TdmBalances::ViderGrille(TGrilleBalance& grille) {
    grille.EffacerCellules();
    grille.SetRowCount(2);
    for (int c = 0; c < grille.ColCount(); ++c) grille.SetColWidth(c, 130);
}

void TdmBalances::EnteteTotal(TGrilleBalance& grille, QChar type) {
    grille.SetColCount(5);
    grille.SetFixedRows(1);
    const bool classes = type == QLatin1Char('G');
    grille.SetTexte(0, 0, classes ? QStringLiteral("Classe") : QStringLiteral("N° compte"));
    grille.SetColWidth(0, classes ? 90 : 60);
    grille.SetTexte(1, 0, QStringLiteral("Total débit"));
    grille.SetTexte(2, 0, QStringLiteral("Total crédit"));
    grille.SetTexte(3, 0, QStringLiteral("Solde débiteur"));
    grille.SetTexte(4, 0, QStringLiteral("Solde créditeur"));
}

void TdmBalances::EnteteDetail(TGrilleBalance& grille, QChar type) {
    grille.SetColCount(9);
    grille.SetFixedRows(2);
    const bool classes = type == QLatin1Char('G');
    for (int c = 1; c <= 3; ++c) grille.SetTexte(c, 0, QStringLiteral("Débit"));
    for (int c = 4; c <= 6; ++c) grille.SetTexte(c, 0, QStringLiteral("Crédit"));
    grille.SetTexte(0, 1, classes ? QStringLiteral("Classe") : QStringLiteral("N° compte"));
    grille.SetColWidth(0, classes ? 90 : 70);
    for (int c : {1, 4}) grille.SetTexte(c, 1, QStringLiteral("Bilans d'entrée"));
    for (int c : {2, 5}) grille.SetTexte(c, 1, QStringLiteral("Opérations exercice"));
    for (int c : {3, 6}) grille.SetTexte(c, 1, QStringLiteral("Total exercice"));
    grille.SetTexte(7, 1, QStringLiteral("Solde débiteur"));
    grille.SetTexte(8, 1, QStringLiteral("Solde créditeur"));
}

// One row of figures for a group of accounts (a class, or one account): its sums, the sum of each
// account's balances, and in the detailed layout its opening and operation sums. Nothing when the
// group has no amount. `origineSeule`: opening and operation told by the entries' origin alone.
void TdmBalances::remplirLigne(TGrilleBalance& g, int ligne, const QString& titre,
                               const std::vector<TSommesCompte>& comptes, QChar presentation, bool origineSeule) {
    std::optional<Currency> debit, credit, debitBE, creditBE, debitOP, creditOP;
    Currency soldeD, soldeC;
    for (const TSommesCompte& c : comptes) {
        ajouter(debit, c.debit);
        ajouter(credit, c.credit);
        ajouter(debitBE, origineSeule ? c.debitBEOrigine : c.debitBE);
        ajouter(creditBE, origineSeule ? c.creditBEOrigine : c.creditBE);
        ajouter(debitOP, origineSeule ? c.debitOPOrigine : c.debitOP);
        ajouter(creditOP, origineSeule ? c.creditOPOrigine : c.creditOP);
        soldeD += Solde(QLatin1Char('D'), val(c.debit), val(c.credit));
        soldeC += Solde(QLatin1Char('C'), val(c.debit), val(c.credit));
    }
    g.SetRowCount(g.RowCount() + 1);
    g.SetTexte(0, ligne, titre);
    if (presentation == QLatin1Char('D')) {
        ecrire(g, kDetDebit, ligne, val(debit));
        ecrire(g, kDetCredit, ligne, val(credit));
        g.SetMontant(kDetSoldeD, ligne, soldeD);
        g.SetMontant(kDetSoldeC, ligne, soldeC);
        if (debitBE || creditBE) {
            g.SetMontant(kDetDebitBE, ligne, val(debitBE));
            g.SetMontant(kDetCreditBE, ligne, val(creditBE));
        }
        if (debitOP || creditOP) {
            g.SetMontant(kDetDebitOP, ligne, val(debitOP));
            g.SetMontant(kDetCreditOP, ligne, val(creditOP));
        }
    } else {
        g.SetMontant(kTotalDebit, ligne, val(debit));
        g.SetMontant(kTotalCredit, ligne, val(credit));
        g.SetMontant(kTotalSoldeD, ligne, soldeD);
        g.SetMontant(kTotalSoldeC, ligne, soldeC);
    }
}

void TdmBalances::RemplirGrilleGlobale(const TNoeudBalance&, TGrilleBalance& g, QChar valeurs, QChar presentation) {
    ViderGrille(g);
    const bool detail = presentation == QLatin1Char('D');
    g.SetRowCount(detail ? 3 : 2);
    detail ? EnteteDetail(g, QLatin1Char('G')) : EnteteTotal(g, QLatin1Char('G'));
    int ligne = detail ? 2 : 1;
    const auto avecMontant = [](std::vector<TSommesCompte> v) {
        std::erase_if(v, [](const TSommesCompte& c) { return !c.ALignesMontant(); });
        return v;
    };
    if (valeurs == QLatin1Char('I')) {
        const auto comptes = avecMontant(SommesComptes(QLatin1Char('I')));
        // The total layout always shows the inactive values' row, at zero when they have no line.
        if (!comptes.empty() || !detail) remplirLigne(g, ligne, QStringLiteral("8"), comptes, presentation, true);
        return;
    }
    // One query for the whole balance; classes are the accounts' first digits.
    std::map<QChar, std::vector<TSommesCompte>> parClasse;
    for (TSommesCompte& c : avecMontant(SommesComptes(QLatin1Char('G'))))
        if (!c.numero.isEmpty()) parClasse[c.numero.at(0)].push_back(std::move(c));
    for (char n = '1'; n <= '8'; ++n) {
        const auto it = parClasse.find(QLatin1Char(n));
        if (it == parClasse.end()) continue;
        remplirLigne(g, ligne++, QString(QLatin1Char(n)), it->second, presentation, false);
    }
}

void TdmBalances::RemplirGrilleClasse(const TNoeudBalance& classe, TGrilleBalance& g, QChar, QChar presentation) {
    ViderGrille(g);
    const bool detail = presentation == QLatin1Char('D');
    g.SetRowCount(detail ? 3 : 2);
    detail ? EnteteDetail(g, QLatin1Char('C')) : EnteteTotal(g, QLatin1Char('C'));
    int ligne = detail ? 2 : 1;
    // The class's current figures, by account id; an account of the tree without lines any more
    // (deleted since the tree was built) takes no row.
    std::map<std::int64_t, TSommesCompte> sommes;
    if (classe.Count() > 0) {
        const bool inactives = EstValeurInactive(classe.Item(0).Data()->numero);
        const QString prefixe = classe.Text().right(1);
        for (TSommesCompte& c : inactives ? SommesComptes(QLatin1Char('I'))
                                          : SommesComptes(QLatin1Char('G'), prefixe))
            sommes.emplace(c.compteId, std::move(c));
    }
    for (int i = 0; i < classe.Count(); ++i) {
        const TnoeudCompte* d = classe.Item(i).Data();
        const auto it = sommes.find(d->id.toLongLong());
        if (it == sommes.end() || !it->second.ALignesMontant()) continue;
        remplirLigne(g, ligne++, it->second.numero, {it->second}, presentation, false);
    }
}

void TdmBalances::RemplirGrilleCompte(const TNoeudBalance& compte, TGrilleBalance& g, QChar, QChar presentation) {
    ViderGrille(g);
    const bool detail = presentation == QLatin1Char('D');
    g.SetRowCount(detail ? 3 : 2);
    detail ? EnteteDetail(g, QLatin1Char('C')) : EnteteTotal(g, QLatin1Char('C'));
    const auto comptes = SommesComptes(QLatin1Char(' '), QString(), compte.Data()->id.toLongLong());
    if (comptes.empty() || !comptes.front().ALignesMontant()) return;
    remplirLigne(g, detail ? 2 : 1, comptes.front().numero, comptes, presentation, false);
}

void TdmBalances::AjouterLigneTotal(TGrilleBalance& g, QChar presentation, int niveau) {
    const bool detail = presentation == QLatin1Char('D');
    const int total = g.RowCount();
    g.SetRowCount(total + 1);
    g.SetTexte(0, total, QStringLiteral("TOTAL:"));
    const int premiere = detail ? 2 : 1;
    const int dernierMontant = detail ? kDetCredit : kTotalCredit;
    const int derniere = niveau <= 1 ? (detail ? kDetSoldeC : kTotalSoldeC) : dernierMontant;
    for (int c = 1; c <= derniere; ++c) {
        Currency s;
        for (int r = premiere; r < total; ++r)
            if (const auto m = g.Montant(c, r)) s += *m;
        g.SetMontant(c, total, s);
    }
    if (niveau > 1) {
        const Currency d = *g.Montant(detail ? kDetDebit : kTotalDebit, total);
        const Currency c = *g.Montant(detail ? kDetCredit : kTotalCredit, total);
        g.SetMontant(detail ? kDetSoldeD : kTotalSoldeD, total, Solde(QLatin1Char('D'), d, c));
        g.SetMontant(detail ? kDetSoldeC : kTotalSoldeC, total, Solde(QLatin1Char('C'), d, c));
    }
}

// ---- print ---------------------------------------------------------------------------------------

QString TdmBalances::ClasseGetText(int option) {
    switch (option) {
        case 1: return QStringLiteral("Comptes");
        case 2: return QStringLiteral("Classe");
        case 3: return QStringLiteral("-");
        case 4: return QStringLiteral("Sélection");
        default: return QString();
    }
}

std::vector<TBalancePerso> TdmBalances::BalancesPersos() {
    auto q = db::NewStatement(dm_.MyConnection(),
                             QStringLiteral("SELECT BALANCE_ID, CODE, CLASSE_1, CLASSE_2, CLASSE_3, CLASSE_4, CLASSE_5, "
                                            "CLASSE_6, CLASSE_7, CLASSE_8 FROM BALANCES WHERE ETABLISSEMENT_ID = :ETAB "
                                            "ORDER BY CODE"),
                             {{"ETAB", session_.etablissementId}});
    q->Open();
    std::vector<TBalancePerso> out;
    for (q->First(); !q->Eof(); q->Next()) {
        TBalancePerso b;
        b.balanceId = q->Fields(0).AsInteger();
        b.code = droite(q->Fields(1).AsString());
        for (int i = 0; i < 8; ++i) b.classes[static_cast<size_t>(i)] = q->Fields(2 + i).AsInteger();
        out.push_back(b);
    }
    return out;
}

std::vector<TCompteBalance> TdmBalances::SelectionComptesBalance(QChar valeurs) {
    std::vector<TCompteBalance> out;
    for (const TSommesCompte& s : SommesComptes(valeurs)) out.push_back({s.compteId, s.numero, s.libelle, s.classe});
    return out;
}

std::vector<TLigneImpression> TdmBalances::SelectionImpression(std::int64_t compteId, int balanceId, QChar valeurs,
                                                               QChar presentation,
                                                               const std::array<int, 8>& classes) {
    std::vector<TSommesCompte> comptes;
    if (compteId >= 0) {
        comptes = SommesComptes(valeurs, QString(), compteId);
    } else {
        comptes = SommesComptes(valeurs);
        bool filtre = false;
        for (int o : classes) filtre = filtre || o == 3 || o == 4;
        if (filtre) {
            // Classes left out or reduced to a selection keep only the accounts the layout lists.
            auto q = db::NewStatement(dm_.MyConnection(),
                                     QStringLiteral("SELECT COMPTE_CG_ID FROM BALANCES_COMPTES WHERE BALANCE_ID = :B"),
                                     {{"B", balanceId}});
            q->Open();
            std::vector<std::int64_t> listes;
            for (q->First(); !q->Eof(); q->Next()) listes.push_back(q->Fields(0).AsLargeInt());
            std::erase_if(comptes, [&](const TSommesCompte& c) {
                const int n = c.classe.size() == 1 ? c.classe.at(0).digitValue() : -1;
                const bool restreinte = n >= 1 && n <= 8 && (classes[static_cast<size_t>(n - 1)] == 3 ||
                                                            classes[static_cast<size_t>(n - 1)] == 4);
                return restreinte && std::find(listes.begin(), listes.end(), c.compteId) == listes.end();
            });
        }
    }
    std::vector<TLigneImpression> out;
    const bool detail = presentation == QLatin1Char('D');
    for (const TSommesCompte& c : comptes) {
        TLigneImpression l{c.classe, c.numero, c.libelle, {}, {}, {}, {}, {}, {}};
        if (detail) {
            if (!c.debitBE && !c.creditBE && !c.debitOP && !c.creditOP) continue;
            l.debitBE = val(c.debitBE);
            l.creditBE = val(c.creditBE);
            l.debitOP = val(c.debitOP);
            l.creditOP = val(c.creditOP);
            l.debit = l.debitBE + l.debitOP;
            l.credit = l.creditBE + l.creditOP;
        } else {
            if (!c.ALignesMontant()) continue;
            l.debit = val(c.debit);
            l.credit = val(c.credit);
        }
        out.push_back(l);
    }
    return out;
}

}  // namespace qor::ledrin::ledger
