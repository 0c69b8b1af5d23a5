#pragma once
// "Paramètres établissement": the current establishment's identity, addresses, collectivity,
// ministry, académie, structure, bank account and SIRET. Level 3 edits; any other level (and an
// establishment without initial budget) only shows. OK checks, then writes in one transaction; a
// refused or failed save keeps the window open with what was typed, and never reports success.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>

#include "framework/ui/detail_window.h"
#include "pilvo/references/establishment_parameters.h"

namespace qor::pilvo::references {

class TfrmEtablissement : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmEtablissement(int niveau, QWidget* owner = nullptr);
    ~TfrmEtablissement() override;

    // Shows the window modally; true when it closed on a successful save.
    static bool ShowEtablissement(int niveau);

    TdmEtablissement& Module() { return *dm_; }
    TParametresEtablissement Saisie() const;
    bool ControlerEcran() override;
    void Modifier() override;

    QLineEdit* edNumero;
    QLineEdit* edPatronyme;
    QTabWidget* pcEtablissement;
    QLineEdit *edAdresse1, *edAdresse2, *edCodePostal, *edVille, *edTelephone, *edTelecopie, *edEmail;
    QLineEdit *edChef, *edComptable, *edLibelleComptable, *edGestionnaire;
    QLabel* lbZone;
    QRadioButton* rbDepartement;
    QRadioButton* rbRegion;
    QLineEdit* edAutre;
    QComboBox* cbCollectivite;
    QComboBox* cbAcademie;
    QComboBox* cbMinistere;
    QLineEdit* edMinistereAbrege;
    QLabel* lbStructure;
    QGroupBox* gbAnnexes;
    QTableWidget* grAnnexes;
    QGroupBox* gbPrincipal;
    QLineEdit* edPrincipalNumero;
    QLineEdit* edPrincipalNom;
    QLineEdit *edDomiciliation, *edIBAN, *edBIC, *edRIB, *edSiret;
    QCheckBox* cbMethodeExtourne;
    QCheckBox* cbEPCP;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<TdmEtablissement> dm_;
    std::vector<std::pair<QString, QString>> ministeres_;
    bool enregistre_ = false;
    void remplirCollectivites(int genre);
    void charger();
};

}  // namespace qor::pilvo::references
