#pragma once
// The main data module's small services to the whole program: display handlers for query fields,
// state queries about the current establishment (which menu actions are available, which warnings
// are shown), and the helpers that create an establishment's general-accounting accounts from the
// reference chart and compute the accounts it may move. They all run on the main connection; every
// value reaches the server as a bound parameter.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace qor::db {
class Dataset;
class Field;
class Query;
}  // namespace qor::db

namespace qor {

class TdmMain;
class TEtablissement;

// The work tables the establishment choice may empty; no other table can be named.
enum class TableVidable { AutoriseCompte, FonctionCompte, EgalitesCredits, EgalitesDebits };

class MainQueries {
  public:
    // `etablissement`: the establishment meant; the program-wide current one when null.
    explicit MainQueries(TdmMain& dm, const TEtablissement* etablissement = nullptr);

    // ---- field display handlers ----
    static QString ChampOuiNonGetText(const db::Field& field);
    static QString ChampDateGetText(const db::Field& field);
    static QString ChampMontantGetText(const db::Field& field);
    static QString ChampEditeGetText(const db::Field& field);
    static QString ChampRenseigneGetText(const db::Field& field);

    // ---- state of the establishment ----
    bool ExisteBrouillard();
    bool ExisteBrouillardGeneral();
    bool ExisteBrouillardInactif();
    bool ExisteOpeBudAValider();
    bool ExisteOpeBudAvecEtat();
    bool ExisteOpeBudSansEtat();
    bool ExisteOpeBudEnAttente();
    bool ExistePaiementsEnAttente();
    bool Services_Vide();
    bool ExistePassationNonValider();
    bool ExistePassationEnCoursRegroupement();
    bool ExistePassationOuvertureEtabEnCours();
    bool ExistePassationChgCarteComptaEnCours();
    bool ExistePassationEtabChgAgentCompta();
    bool ExistePassationEtabChgCarteCompta();
    bool isVureEnCours();
    bool ExisteCCP();
    bool IsTrimestreRenseigne();
    bool ExisteCreancesEnAttente();
    bool IsCpteBordRenseigne();
    bool menuTransfertEncaisActif();
    bool ExisteExperimentateur();
    bool ExisteEtabPrelevement();
    bool ExisteEtabTelepaiement();
    bool ExisteDebiteursSansPrelevement();
    bool PrelevementPossible() const;
    bool TypesStructureRenseignes();
    bool ComptesAnnexesRenseignes();
    bool AucuneRepriseBilanEntree();
    bool IsNomenclatureVerrouillee();
    bool AucunCompteCG();
    bool ComptesMouvementesARefaire();
    bool IsBudgetExecutoire();

    // ---- services with arguments ----
    // 5 to 1 by what a catering budget annex's support establishment still holds, 0 when nothing.
    int ExisteCreancesSRHAnnexe();
    bool CreanceEnAttenteNonTrouve(const QString& etablissementId, int origine);
    // The term that contains the date (1 to 3 by TRIMESTRES), 0 when no term is defined.
    int RechercheTrimestre(const QDate& date);
    // Deletes every row of the table, in the caller's transaction.
    void ViderTable(TableVidable table);
    static QString NomTable(TableVidable table);
    bool IsICSUnique(const QString& ics);
    bool ExisteDebiteurMandatEnCours();
    // Online payment for an establishment (any establishment when the identifier is empty).
    bool ExisteTelepaiement(const QString& etablissementId);
    bool EstBudgetAnnexe(const QString& etablissementId);
    int GetCategorieRevenuDefaut();
    bool IsCategorieRevenu(const QString& etablissementId);
    bool ComptesPrelevementRenseignes(const QString& etablissementId);
    QString GetUrlBarvel();

    static void ConnecterRequete(db::Query& query);
    static void FermerRequete(db::Dataset& dataset);

    // The exchange service's client certificate and its key, read from the files the installation
    // settings name (SetFichiersCertificat). The key file must be readable by its owner only.
    static void SetFichiersCertificat(const QString& certificat, const QString& cle);
    static QByteArray GetCertificat();
    static QByteArray GetCleCertificat();

    // The creation of an establishment's accounts and the rebuild of the moved accounts belong to the
    // general ledger, which owns the chart (ledrin/ledger/chart_helpers.h).

  private:
    TdmMain& dm_;
    const TEtablissement* etablissement_;

    const TEtablissement& etab() const;
    QString etabId() const;
    void requireTransaction(const char* what) const;
};

}  // namespace qor
