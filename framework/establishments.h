#pragma once
// The establishments: the current one (one row of ETABLISSEMENTS with the labels of the bodies it
// belongs to, its agency's accountant and, for a budget annex with separate accounts (SACD), its link
// to the principal establishment) and the list of those the user may choose.
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qor {

class TObjComboID;

class TEtablissement {
  public:
    // Shows the identifier where the program shows it (the first panel of the main window's status
    // bar); none for establishments that are not shown.
    using StatusPanel = std::function<void(const QString& text)>;

    explicit TEtablissement(StatusPanel statusBar = {});

    // Fills the object from ETABLISSEMENTS (see the fields). An unknown identifier shows
    // "L'établissement "<id>" est introuvable !" and keeps the previous values (the SACD fields are
    // reset all the same). A blank identifier only clears ETABLISSEMENT_ID.
    void Load(const QString& id);
    // Reloads the program-wide current establishment with this object's identifier.
    void Reload();
    void UpdateStatusBar();
    // Empties the support establishment's texts (no field designates a support establishment).
    void LoadEtabSupport();

    // ---- fields: texts as read unless "trimmed"; flags hold the column's first character or a blank ----
    QString ETABLISSEMENT_ID;  // trimmed
    int ETAB_ID = 0;
    QString AGENCE_ID;    // trimmed; equal to ETABLISSEMENT_ID for an agency
    QString ACADEMIE_ID;  // trimmed
    int MINISTERE_ID = -1;
    int COLLECTIVITE_ID = -1;
    int REGION_ID = -1;
    QString DEPARTEMENT_ID;  // trimmed: the local authority's department
    QString PATRONYME, PATRONYME_ABREGE;
    QString GESTIONNAIRE, CHEF_ETABLISSEMENT;
    QString COMPTABLE, LIBELLE_COMPTABLE;  // the agency's accountant
    QString DOMICILIATION, RIB;
    QString ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, TELEPHONE, TELECOPIE, EMAIL;
    int NB_FACTURES = 0;
    QChar COMPTA_GENE = QLatin1Char(' '), COMPTA_BUD = QLatin1Char(' '), ENCAISSEMENTS = QLatin1Char(' '),
          PAIEMENT_EX_ANT = QLatin1Char(' ');
    int COMPTE_DIVERSES_DEP = 0, COMPTE_MENUES_DEP = 0, COMPTE_SACD = 0;
    QString LETTRE_ENCAISSEMENTS;  // trimmed
    int COMPTE_DEPOT_ID = 0;
    int TYPE_STRUCTURE = 0;  // 3: budget annex with separate accounts (SACD)
    QString ALERTE_PRELEV;   // "O": show the direct-debit due-date alert after the choice
    bool CATEGORIE_REVENU = false;
    QString LIB_MINISTERE, ABREGE_MINISTERE, LIB_ACADEMIE;  // the agency's
    QString COLLECTIVITE, LIB_COLLECTIVITE, LIB_REGION, LIB_DEPARTEMENT;
    bool NonSACD = true;
    QString EtablissementPrincipal;  // for an SACD: its principal establishment
    int CompteSACD = 0, CompteLiaisonSACD = 0;
    QString NomEtabSupport, CPVilleEtabSupport;

    bool EstAgence() const { return !ETABLISSEMENT_ID.isEmpty() && ETABLISSEMENT_ID == AGENCE_ID; }

  private:
    StatusPanel statusBar_;
};

// The establishments kept in general accounting that the current user may reach, agencies first,
// then the others, each group by identifier. The list owns its items.
class TEtablissements {
  public:
    TEtablissements();
    ~TEtablissements();

    // Clears and fills the list for the current user (or the given user). A failure is logged and
    // raised again; the items read before it stay.
    void Initialize();
    void Initialize(int utilisateurId);
    void Clear();

    int Count() const { return static_cast<int>(items_.size()); }
    TEtablissement& Items(int index) const;
    // The first item (the agency when the user may reach it); EListError when the list is empty.
    TEtablissement& GetAgence() const;
    // The first item with exactly that identifier; null when none.
    TEtablissement* GetEtablissement(const QString& id) const;
    // A new object holding the identifier of the item at the index; the caller owns it.
    std::unique_ptr<TObjComboID> GetObjComboID(int index) const;
    // The combo-box texts of the items, in list order: identifier, " - " and name.
    QStringList LignesCombo() const;

  private:
    std::vector<std::unique_ptr<TEtablissement>> items_;
};

}  // namespace qor
