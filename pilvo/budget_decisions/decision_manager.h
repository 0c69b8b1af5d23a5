#pragma once
// The decision manager: the decision tree, the grid of operation lines, the creation and numbering of
// decisions and of their groupings, the attachment of pending operations to a decision, the
// snapshots of the services' credits, the application of a decision to the voted credits and the
// edition and result letters. TDBMInfos is the state record of one decision, with the predicates
// that tell which management action applies to it. Like the entry model, the manager never opens,
// commits or rolls back a transaction: the management window's data module does.
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "pilvo/budget_decisions/decision_model.h"

namespace qor::pilvo::budget_decisions {

class TDBMInfos {
  public:
    // From the current DBM row of a query (columns of DBM).
    static TDBMInfos Create(db::Dataset& query);
    // A category node of a decision type.
    static TDBMInfos CreateCategorie(int type);

    std::int64_t DBM_ID = -1;
    int NUMERO = -1;
    int type = 0;
    // One letter each followed by a blank: "A " ... or "  " when null or empty.
    QString EDITION_CA = QStringLiteral("N "), EDITION_AC = QStringLiteral("N ");
    QString RESULTAT_CA_GLOBAL = QStringLiteral("  "), RESULTAT_AC_GLOBAL = QStringLiteral("  ");
    std::int64_t REGROUPEMENT_DBM_INFO_ID = -1;
    QDate DATE_VALIDATION;  // null when the column is
    bool charge = false;

    bool PeutValider() const;
    bool PeutEditerCA() const;
    bool PeutSaisirResultatCA() const;
    bool PeutEditerAC() const;
    bool PeutSaisirResultatAC() const;
    bool PeutModifierOperation() const;
    QString GetLibelle() const { return QString(); }

  private:
    QChar lettre(const QString& v) const { return v.isEmpty() ? QLatin1Char(' ') : v.at(0); }
    bool estCategorie() const { return DBM_ID == -1; }
    bool sansDate() const { return DATE_VALIDATION.isNull(); }
};

// The three amounts a first edition printed and keeps on its decisions for a re-edition: the non-cash
// balance of the budget, the budgeted capital grants and the alienation resources.
struct TMontantsEdition {
    Currency cafIafRappel, opInvRessources, alienRessources;
};

// One node of the decision tree: its label and the decision's state record.
struct TNoeudDBM {
    QString libelle;
    TDBMInfos infos;
};

class TDBMGestion : public TDBMAncestor {
  public:
    TDBMGestion(TdmMain& dm, const SessionContext& session);
    ~TDBMGestion() override;

    db::Query& tqLignes;

    // The decisions of the establishment and type passing the filters ("+X" equals X, "-X" differs
    // from X (for the board result also null), two blanks: no filter), by DBM_ID descending.
    std::vector<TNoeudDBM> RemplirArbre(int type, const QString& filtreEditionCA, const QString& filtreEditionAC,
                                        const QString& filtreResultatCA);
    // The label of a node from its state record and number.
    static QString LibelleNoeud(const TDBMInfos& infos, const QDate& date);

    void OuvrirLignesEnAttente(db::Query& dataset, int type, int numero, const QString& statut);
    void OuvrirLignesDBM(db::Query& dataset, std::int64_t dbmId);
    std::vector<TColonne> ColonnesGrille(db::Query& dataset) const;

    // Per service code: the receiving, "M" and "P" emitting sums over counting lines on activities
    // 0CINT and on the account 7588 (RECEPTDEP, EMET_MOINSDEP, EMET_PLUSDEP, RECEPTREC, EMET_MOINSREC,
    // EMET_PLUSREC), and the two shown balances ACTIVITE_0CINT and COMPTE_7588; services whose six
    // sums are all zero left out.
    void OuvrirContributions(db::Query& query);
    std::vector<TColonne> ColonnesContributions() const;

    bool AucuneIONonEditee();
    int GetMaxNumeroDBM(bool ordonnateur);

    std::int64_t GetRegroupementOuvert(int type);
    std::int64_t CreerRegroupement();
    std::int64_t InsereDBM(int numero, int type, std::int64_t regroupement);
    int AttacherOperations(std::int64_t dbmId, int type, bool inscriptionOffice);
    int HistoriserServices(int type, std::int64_t identifiant);
    void SetDateValidation(std::int64_t dbmId, const QDate& date);
    bool ChercherRegroupementSuivant(std::int64_t dbmId, const QDate& date, std::int64_t& regroupement);
    void AppliqueDBM(std::int64_t dbmId, std::int64_t regroupement, bool majHistorique);
    void MajRappels(std::int64_t operationId);
    void MAJImputations(std::int64_t operationId, std::int64_t imputationId, std::int64_t regroupement,
                        bool majHistorique);
    void MajRappelsDBM(std::int64_t dbmId);
    void SetNumeroDBM(std::int64_t dbmId, int numero);
    void SupprimerHistoriqueVote(std::int64_t dbmId);
    // Writes the four letters (a blank letter writes null) and the board-result date when valid.
    void MAJDBM(std::int64_t dbmId, const QString& editionCA, const QString& editionAC, const QString& resultatCA,
                const QString& resultatAC, const QDate& dateResultatCA);
    // Moves the edition letters of the establishment's decisions of the type from the old pair to the
    // new one (of one decision when `dbmId` is not -1, of one grouping when `regroupement` is not -1),
    // writing the kept amounts when given; the number of rows moved. A database error propagates.
    int MajEditions(const QString& nouvelleCA, const QString& ancienneCA, const QString& nouvelleAC,
                    const QString& ancienneAC, const TMontantsEdition* montants, std::int64_t dbmId, int type,
                    std::int64_t regroupement = -1);
    void MajEditionRegroupements(const QString& nouvelle, const QString& ancienne, int type);
    bool ExisteVoteNonValide(bool avecResultat);

    int GetDBMInfoEntreVotes(std::int64_t dbmId, QString& numeros);
    int GetNumerosDBM(std::int64_t identifiant, int type, QString& numeros, QDate& dateResultatCA);
    int PremierNumero() const { return premier_; }
    int DernierNumero() const { return dernier_; }

  private:
    int premier_ = 0, dernier_ = 0;
    void ouvrirGrille(db::Query& dataset, const QString& condition, const db::NamedValues& valeurs);
};

}  // namespace qor::pilvo::budget_decisions
