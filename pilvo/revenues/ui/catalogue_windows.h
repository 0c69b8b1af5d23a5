#pragma once
// "Prestations": the services catalogue's list window and the service dialog. The dialog creates,
// modifies or shows an entry of the catalogue; opened for a mémoire line it chooses a service and a
// quantity, and writes the catalogue (a new name, a changed entry) only for a user with read-write
// access to "ActionPrestations", otherwise it only chooses among the stored services.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/revenues/services_catalogue.h"

namespace qor::pilvo::revenues {

class TfrmDetailPrestation : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    // `origine`: "PRESTATION" from the catalogue, "MEMOIRE" for a mémoire line, "RECTIFICATIF" for a
    // rectificatif's line (whose modification also shows the quantity and amount it replaces). `ecritureCatalogue`:
    // the user may write the catalogue (always true from the catalogue's own list, which is opened in
    // read-write only for such a user).
    TfrmDetailPrestation(TdmPrestations& dm, int mode, QString origine, bool ecritureCatalogue, QWidget* owner = nullptr);
    // Mode 0 create (catalogue) or choose (line), 1 modify, 2 view. `quantite` and `prestationId`: in,
    // the line's; out, on OK, the entry's. 1 (mrOk) when something was saved or chosen, 2 otherwise.
    // `autreLigne`, when given: set to true when a line was chosen with "Appliquer" (the caller opens the
    // dialog again for the next line), false otherwise.
    static int ShowCreateModal(TdmPrestations& dm, int mode, const QString& origine, bool ecritureCatalogue,
                               Currency& quantite, std::int64_t& prestationId,
                               const std::vector<std::int64_t>& lignesExistantes = {}, QWidget* owner = nullptr,
                               Currency quantitePrecedente = Currency(), bool* autreLigne = nullptr);

    QLineEdit *edNom, *edConditionnement;
    TNombreCurrency* edCout;
    TNumberEdit* edQuantite;
    QComboBox* cbPrestation;
    QCheckBox* cbTemporaire;
    QLabel *lbChiffre, *lbMontant;
    // "Ancien nombre" and "Ancien Montant": a rectificatif's line before it, in modification only.
    QLabel *lbAncienNombre, *lbAncienMontant;
    // "Appliquer": shown only when a line chooses its service (mode 0); it takes the line as OK does and
    // asks for another one.
    QPushButton* btAppliquer;

    bool ControlerEcran() override;

  private:
    TdmPrestations& dm_;
    int mode_;
    QString origine_;
    bool ecriture_;
    std::int64_t id_ = -1;
    bool autreLigne_ = false;
    std::vector<TPrestation> choix_;
    bool ligne() const { return origine_ != QLatin1String("PRESTATION"); }
    int charger(std::int64_t id);
    void afficher(const TPrestation& p);
    void choisir();
    void recalculer();
    TPrestation saisie() const;
    friend int executerPrestation(TfrmDetailPrestation&, Currency&, std::int64_t&);
};

class TfrmVisuPrestations : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuPrestations(QWidget* parent = nullptr);
    ~TfrmVisuPrestations() override;
    TdmPrestations& Module() { return *dm_; }
    void Atteindre(const QString& texte);

  protected:
    void Print() override;
    void Preview() override;
    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmPrestations> dm_;
    void detail(int mode);
};

}  // namespace qor::pilvo::revenues
