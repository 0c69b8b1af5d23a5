#pragma once
// A grouped combo box and a budget-line grid without window: the rows, lines, selections and
// amounts a controller works on, for the code that posts lines without showing them (batch entry,
// measurements, tests). Entering a row and choosing a line run the controller's hooks as the
// dialog's widgets do.
#include <vector>

#include "pilvo/imputation/imputation_controller.h"

namespace qor::pilvo::imputation {

class TGroupeSansFenetre : public TGroupeCombos {
  public:
    explicit TGroupeSansFenetre(int lignes = 3);
    void SetNombreLignes(int lignes);

    int NombreLignes() const override { return static_cast<int>(rangs_.size()); }
    void AjouterLigne(int ligne, const QString& texte, const budget::TICRecord& record) override;
    void ViderLigne(int ligne) override;
    void ViderTout() override;
    void EffacerLigne(int ligne) override;
    int GetId(int ligne) const override;
    budget::TReferenceTypes GetRenseignes() const override;
    void LireReferences(budget::TReferenceDatas& ref) const override;
    void SelectId(int ligne, int id) override;
    void ActiverLigne(int ligne, bool actif) override { rangs_.at(ligne).actif = actif; }
    bool LigneActive(int ligne) const override { return actif_ && rangs_.at(ligne).actif; }
    void SetActif(bool actif) override { actif_ = actif; }
    bool Actif() const { return actif_; }
    void AppliquerActivation() override;

    // What a user does: enter a row (its list is filled), then choose the line of a code.
    void Entrer(int ligne);
    // Chooses the line whose code is given; false when the row has no such line.
    bool Choisir(int ligne, const QString& code);
    QStringList Textes(int ligne) const;
    QStringList Codes(int ligne) const;
    Currency Montant(int ligne) const { return rangs_.at(ligne).montant; }
    int Selection(int ligne) const { return rangs_.at(ligne).selection; }

  private:
    struct Rang {
        std::vector<std::pair<QString, budget::TICRecord>> lignes;
        int selection = -1;
        Currency montant;
        bool actif = true;
    };
    std::vector<Rang> rangs_;
    bool actif_ = true;
    void selectionner(int ligne, int index);
};

class TGrilleSansFenetre : public TGrilleLignes {
  public:
    void Montrer(bool visible) override { visible_ = visible; }
    budget::TQORRestrictions& Restrictions() override { return restrictions_; }
    int& ServiceId() override { return serviceId_; }
    int& SerieId() override { return serieId_; }
    int& EngagementId() override { return engagementId_; }
    bool Visible() const { return visible_; }

  private:
    bool visible_ = true;
    budget::TQORRestrictions restrictions_;
    int serviceId_ = -1, serieId_ = -1, engagementId_ = -1;
};

}  // namespace qor::pilvo::imputation
