#pragma once
// The purchase forecast's list window, in two roles told apart by its caption: "Commande Publique",
// the entry of the version in preparation (lines added, changed, removed), and "Documents de la
// Commande Publique", the validated forecast's statements and recap extraction. The two never stand
// open together, nor beside the validation window (the program-wide counters keep them apart).
#include <QAction>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/references/procurement_headings.h"
#include "pilvo/suppliers/procurement_forecast/nomenclature_forecast.h"
#include "pilvo/suppliers/procurement_forecast/ui/nomenclature_dialog.h"

namespace qor::pilvo::procurement_forecast {

class TfrmVisuNomenclatureMarche : public TfrmModeleVisu {
    Q_OBJECT
  public:
    static const QString kSaisie;     // "Commande Publique"
    static const QString kDocuments;  // "Documents de la Commande Publique"

    explicit TfrmVisuNomenclatureMarche(QWidget* parent = nullptr);
    ~TfrmVisuNomenclatureMarche() override;

    // Opens the entry (caption kSaisie) or the documents window (kDocuments); null when refused.
    static TfrmVisuNomenclatureMarche* ShowCreate(const QString& caption, TFormMode mode);

    bool Saisie() const { return saisie_; }
    std::int64_t VersionCourante() const { return version_; }
    TdmNomenclatureMarche& Module() { return *dm_; }
    // The line the dialog opens on (the current row).
    TLigneNomenclature LigneCourante() const;

    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void RefreshData() override;
    void ActionExtraireExecute();

    QAction* ActionExtraire;

  protected:
    void dsGrilleVisuDataChange() override;
    void closeEvent(QCloseEvent* e) override;

  private:
    std::unique_ptr<TdmNomenclatureMarche> dm_;
    std::shared_ptr<references::TdmRubriqueMarche> rubriques_;
    bool saisie_ = true;
    bool initialise_ = false;
    bool chainage_ = false;
    bool compte_ = false;
    std::int64_t version_ = -1;
    std::int64_t idCourant_ = -1;

    bool Initialiser();
    std::int64_t valeurRecherche() const;
    void selectionChange();
    void atteindre(const QString& texte);
    void colonnes();
};

}  // namespace qor::pilvo::procurement_forecast
