#pragma once
// "Etats annexes en attente" (TfrmVisuEtatsAnnexesAttente): the posted receipt lines of one
// establishment and one liaison account that still await an annex statement, with their total.
// "Modifier" opens a line's detail to type its "Zone libre", "Visualiser" shows it. No SQL here.
#include <QComboBox>
#include <memory>
#include <optional>
#include <vector>

#include "framework/ui/list_window.h"
#include "ledrin/receipts/annex/annex_statements.h"

namespace qor::ledrin::annex {

class TfrmVisuEtatsAnnexesAttente : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuEtatsAnnexesAttente(QWidget* parent = nullptr);
    ~TfrmVisuEtatsAnnexesAttente() override;
    static TfrmVisuEtatsAnnexesAttente* ShowCreate(const QString& caption, TFormMode mode);

    void RefreshData() override;
    TdmEtatsAnnexesAttente& Module() { return *dm_; }

    // "Etablissement" and "Compte de liaison".
    QComboBox* cbEtablissement;
    QComboBox* cbCompteLiaison;
    // The account chosen: none while the text is not one of the entries.
    std::optional<std::int64_t> CompteChoisi() const;
    QString EtablissementChoisi() const;

  protected:
    void Modify() override;
    void View() override;
    void dsGrilleVisuDataChange() override;
    void ResizeRule() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    std::unique_ptr<TdmEtatsAnnexesAttente> dm_;
    std::vector<Choix> etablissements_, comptes_;
    bool chargement_ = false;
    void chargerComptes();
    void ouvrir(int mode, const QString& titre);
    // Appends a typed character to the account text and chooses the first entry it begins.
    void taperCompte(const QString& caractere);
};

}  // namespace qor::ledrin::annex
