#pragma once
// The trial balance of the current establishment's general accounts. No figure is stored: every
// amount is summed from LIGNES_ECRITURES when it is shown, over every line of the year's base
// whatever the state of its entry. General and inactive values are told apart by the account number
// alone (the accounts under the root that carries the function "VALIN" are the inactive values);
// opening balances are the lines of entries of origin "BE", except on the accounts whose reference
// carries "BLOUV", whose lines are always operations.
//
// TdmBalances holds the definitions and computations shared by the balance window (tree of classes
// and accounts, grid of figures for the selected node), the two prints and the extraction. The tree
// and the grid are plain objects here; the window mirrors them into its widgets. Amounts stay
// numbers from the query to the total row: the grid keeps each cell's amount beside its text, and
// totals add those amounts, never the texts.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor::ledrin::ledger {

// The data of an account node: number and label right-trimmed, id as text.
struct TnoeudCompte {
    QString numero;
    QString id;
    QString libelle;
};

// A node of the balance tree: the root "Globale" (depth 0), the classes (1), the accounts (2).
class TNoeudBalance {
  public:
    explicit TNoeudBalance(QString texte, TNoeudBalance* parent = nullptr)
        : texte_(std::move(texte)), parent_(parent) {}
    const QString& Text() const { return texte_; }
    TNoeudBalance* Parent() const { return parent_; }
    int Level() const { return parent_ ? parent_->Level() + 1 : 0; }
    int Count() const { return static_cast<int>(enfants_.size()); }
    TNoeudBalance& Item(int i) const { return *enfants_.at(static_cast<size_t>(i)); }
    const TnoeudCompte* Data() const { return data_.get(); }
    TNoeudBalance& Ajouter(const QString& texte, std::unique_ptr<TnoeudCompte> data = nullptr);
    void Vider() { enfants_.clear(); }

  private:
    QString texte_;
    TNoeudBalance* parent_;
    std::unique_ptr<TnoeudCompte> data_;
    std::vector<std::unique_ptr<TNoeudBalance>> enfants_;
};

// The grid of figures: fixed title rows, then data rows. An amount cell keeps its amount (what the
// totals add) with the text it shows.
class TGrilleBalance {
  public:
    TGrilleBalance() { SetRowCount(2); SetColCount(5); }
    int RowCount() const { return static_cast<int>(cells_.size()); }
    int ColCount() const { return cols_; }
    int FixedRows() const { return fixedRows_; }
    void SetRowCount(int n);
    void SetColCount(int n);
    void SetFixedRows(int n) { fixedRows_ = n; }
    int ColWidth(int c) const { return widths_.at(static_cast<size_t>(c)); }
    void SetColWidth(int c, int w) { widths_.at(static_cast<size_t>(c)) = w; }
    QString Cell(int c, int r) const;
    std::optional<Currency> Montant(int c, int r) const;
    void SetTexte(int c, int r, const QString& texte);
    void SetMontant(int c, int r, Currency montant);
    // Empties the cells, keeping the sizes.
    void EffacerCellules();

  private:
    struct Cellule {
        QString texte;
        std::optional<Currency> montant;
    };
    int cols_ = 0;
    int fixedRows_ = 1;
    std::vector<std::vector<Cellule>> cells_;
    std::vector<int> widths_;
    Cellule& at(int c, int r);
};

// The sums of one account's lines (null: no line of that set carries an amount on that side).
struct TSommesCompte {
    std::int64_t compteId = 0;
    QString numero, libelle, classe;  // right-trimmed
    std::optional<Currency> debit, credit;          // all lines
    std::optional<Currency> debitBE, creditBE;      // opening lines
    std::optional<Currency> debitOP, creditOP;      // operation lines
    std::optional<Currency> debitBEOrigine, creditBEOrigine;  // lines of "BE" entries, whatever the account
    std::optional<Currency> debitOPOrigine, creditOPOrigine;  // lines of other entries with an origin
    bool ALignesMontant() const { return debit || credit; }
};

// One printed account: amounts as numbers (0 for a null sum).
struct TLigneImpression {
    QString classe, compte, libelle;
    Currency debitBE, creditBE, debitOP, creditOP, debit, credit;
};

// One line of the extraction: an account, a class (its digit, no label) or the whole balance
// ("TCLASSE"). Amounts: opening, operation and total debit, the same for the credit, then the
// debit and credit balances.
struct TLigneExtraction {
    QString compte, libelle;
    std::array<Currency, 8> montants{};
};

// A custom balance layout of the establishment.
struct TBalancePerso {
    int balanceId = -1;
    QString code;
    std::array<int, 8> classes{1, 1, 1, 1, 1, 1, 1, 1};
};

// The accounts with lines offered by the print dialog.
struct TCompteBalance {
    std::int64_t compteId = 0;
    QString numero, libelle, classe;
};

class TdmBalances {
  public:
    // Owned by the balance window, which hands it to its print dialog.
    TdmBalances(TdmMain& dm, const SessionContext& etablissement);
    ~TdmBalances();
    TdmBalances(const TdmBalances&) = delete;
    TdmBalances& operator=(const TdmBalances&) = delete;

    TdmMain& Main() { return dm_; }
    const SessionContext& Etablissement() const { return session_; }
    // The inactive-value root, read when the module was created (empty when no root carries "VALIN").
    const QString& RacineValeursInactives() const { return racine_; }
    // True when the number lies under the inactive-value root.
    bool EstValeurInactive(const QString& numero) const;

    // ---- tree and grid of the window ----
    // Adds under the root the class node of key "1" to "8" ("88": the inactive values) with its
    // accounts that have lines; nothing when it has none.
    void AjouterClasse(TNoeudBalance& racine, const QString& cle);
    // Value kind 'G' or 'I', presentation 'G' (Total) or 'D' (Détail).
    void RemplirGrilleGlobale(const TNoeudBalance& racine, TGrilleBalance& grille, QChar valeurs, QChar presentation);
    void RemplirGrilleClasse(const TNoeudBalance& classe, TGrilleBalance& grille, QChar valeurs, QChar presentation);
    void RemplirGrilleCompte(const TNoeudBalance& compte, TGrilleBalance& grille, QChar valeurs, QChar presentation);
    // Appends the "TOTAL:" row: each amount column summed over the data rows; the balance columns too
    // for the root and a class (depth 0 or 1), recomputed from the summed sides for one account.
    static void AjouterLigneTotal(TGrilleBalance& grille, QChar presentation, int niveau);
    static void ViderGrille(TGrilleBalance& grille);
    static void EnteteTotal(TGrilleBalance& grille, QChar type);
    static void EnteteDetail(TGrilleBalance& grille, QChar type);
    // 'D': debit - credit when positive; 'C': credit - debit when positive; 0 otherwise.
    static Currency Solde(QChar type, Currency debit, Currency credit);

    // The per-account sums of the establishment's accounts that have lines, in number order. The
    // accounts: those of `valeurs` ('G', 'I'; another value: both) whose number begins with `prefixe`
    // (any when empty), or the one account `compteId` when given.
    std::vector<TSommesCompte> SommesComptes(QChar valeurs, const QString& prefixe = QString(),
                                             std::optional<std::int64_t> compteId = std::nullopt);

    // ---- print ----
    std::vector<TBalancePerso> BalancesPersos();
    std::vector<TCompteBalance> SelectionComptesBalance(QChar valeurs);
    // The printed accounts: one account (compteId >= 0, of this establishment), or the accounts of the
    // value kind kept by the class options (3 "-", 4 "Sélection": only the accounts listed in the
    // layout). Accounts whose sums are all null for the presentation are left out.
    std::vector<TLigneImpression> SelectionImpression(std::int64_t compteId, int balanceId, QChar valeurs,
                                                      QChar presentation, const std::array<int, 8>& classes);
    static QString ClasseGetText(int option);

    // ---- extraction ----
    // The rows of the extraction: every account of the value kind, with its opening and operation sums.
    std::vector<TSommesCompte> SelectionExtraction(QChar valeurs);
    // The lines the extraction writes: each class's accounts then the class line, the grand-total
    // line last. Nothing (nullopt) when the balance is at zero.
    static std::optional<std::vector<TLigneExtraction>> LignesExtraction(const std::vector<TSommesCompte>& lignes);
    // Writes the detailed balance as an XML extraction (UTF-16) / a dBase IV table. Reports the
    // outcome to the user; returns true when a file was written. A balance at zero writes no file.
    bool ExtractionExecute(const QString& chemin, QChar valeurs);
    bool ExtractionDbfExecute(const QString& chemin, QChar valeurs);
    // The text of the last message the extraction showed.
    const QString& DernierMessage() const { return dernierMessage_; }

  private:
    TdmMain& dm_;
    SessionContext session_;
    QString racine_;
    QString dernierMessage_;

    void remplirLigne(TGrilleBalance& grille, int ligne, const QString& titre,
                      const std::vector<TSommesCompte>& comptes, QChar presentation, bool origineSeule);
    void avertir(const QString& texte, int type);
};

}  // namespace qor::ledrin::ledger
