#pragma once
// The documents of market reaffectations ("Documents de réaffectations de marché - " code): the
// tree "Global", "en attente" and one node per validation; "Editer" validates and prints the pending
// reaffectations (committed only once printed), "Rééditer" prints a validation again.
#include <QAction>
#include <QMenu>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "pilvo/suppliers/reaffectations/reaffectation_documents.h"

namespace qor::pilvo::reaffectations {

class TNoeudReaff : public TreeNodeData {
  public:
    explicit TNoeudReaff(const TNoeudValidationDocReaff& n) : noeud(n) {}
    TNoeudValidationDocReaff noeud;
};

class TfrmVisuDocreaffMarche : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuDocreaffMarche(QWidget* parent = nullptr);
    ~TfrmVisuDocreaffMarche() override;

    static void Ouvrir(const QString& caption, TFormMode mode);
    // "Editer" is shown to read-write users only.
    void AppliquerMode();

    // Where the tree lands: the root, the pending node, or a validation's node.
    enum class Cible { Racine, EnAttente, Date };
    void ReconstruireArbre(Cible cible, const QDateTime& date = QDateTime());
    void ActionEditionExecute(bool reedition);
    TdmVisuDocReaffMarche& Module() { return *dm_; }
    void SetApercu(TApercuReaff a) { apercu_ = std::move(a); }
    QList<QAction*> ToolBarActions() const override;

    QAction* ActionEdition;
    QAction* ActionReedition;
    QMenu* MenuDocuments;

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<TdmVisuDocReaffMarche> dm_;
    TApercuReaff apercu_;
    bool enAttenteNonVide_ = false;

    bool estEnAttente(QTreeWidgetItem* node) const;
    QDateTime dateDe(QTreeWidgetItem* node) const;
    void presenterColonnes(bool valide, bool global);
};

}  // namespace qor::pilvo::reaffectations
