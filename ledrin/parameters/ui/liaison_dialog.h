#pragma once
// The dialog that adds establishment/account pairs to the liaison accounts of online payment: the
// establishment (the current one or a SACD it supports), then one of its accounts authorised for
// online payment that the list does not hold yet. "Suivant" adds a pair and stays open for the
// next one. It edits the list only; the parameter dialog writes the flags with its save.
#include <QComboBox>
#include <QPushButton>
#include <functional>

#include "framework/ui/detail_window.h"
#include "ledrin/parameters/liaison_accounts.h"

namespace qor::ledrin::parameters {

class TfrmDetailCpteLiaison : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailCpteLiaison(TdmMain& dm, const QString& etablissement, TListeComptesLiaison& liste, bool agence,
                          QWidget* owner = nullptr);

    bool ControlerEcran() override;
    // "Suivant": the pair added, the caller's grid refreshed, the accounts offered again; closes when
    // nothing is left to add and there is a single establishment.
    void BtSuivantClick();
    void ChargerComptes();
    void ChargerEtablissements();
    // Leaving the establishment combo: its accounts, the first selected.
    void cbEtablissementExit();

    // Run after "Suivant" added a pair, to show the list again.
    std::function<void()> rafraichirGrille;

    QComboBox* cbEtablissement;
    QComboBox* cbCpteLiaison;
    QPushButton* BtSuivant;

  private:
    // The id of the establishment typed or chosen: its item's, else the text before " -".
    QString etablissementChoisi() const;
    TdmMain& dm_;
    QString etablissement_;
    TListeComptesLiaison& liste_;
    std::vector<TObjCbComptes> comptes_;
};

}  // namespace qor::ledrin::parameters
