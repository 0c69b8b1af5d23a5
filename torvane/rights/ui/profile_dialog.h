#pragma once
// The profile dialog: the profile's name, its right to particular operations, and module by module
// the menu lines it may use and at which level. Every line granted or withdrawn is written at once
// inside the caller's transaction (shown at once, undone by Cancel).
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

namespace qor {
class DatasetTableModel;
}

namespace qor::torvane::rights {

class TdmProfils;

class TfrmDetailProfil : public QDialog {
    Q_OBJECT
public:
    enum Mode { Creation, Modification, Visualisation };
    TfrmDetailProfil(TdmProfils& dm, Mode mode, int profilId, bool special, const QString& nom, QWidget* parent = nullptr);
    ~TfrmDetailProfil() override;
    // In creation the profile row is created first (its id comes back in profilId). mrOk or mrCancel.
    static int ShowCreateModal(TdmProfils& dm, Mode mode, int& profilId, bool special, const QString& nom,
                               QWidget* parent = nullptr);

    int ProfilId() const { return profilId_; }
    int ModuleCourant() const;
    void ChoisirModule(int index);
    void ChoisirCategorie(int index);
    // ">" (selection) and ">>" (every available line as the category shows them).
    void Accorder(bool tout);
    // "<" (selected rows) and "<<" (every line of the module).
    void Retirer(bool tout);
    void Valider();

    QLineEdit* edNom;
    QCheckBox* cbSpecial;
    QComboBox* cbCategorie;
    QListWidget* lbDispo;
    QComboBox* cbTypeAcces;
    QPushButton *btRetirer, *btRetirerTout, *btAccorder, *btAccorderTout;
    QTableView* grAutorisees;
    QTabBar* tsModules;
    QPushButton* btOk;
    QPushButton* btAnnuler;

private:
    TdmProfils& dm_;
    Mode mode_;
    int profilId_;
    DatasetTableModel* model_;
    void remplirDispo();
    void remplirGrille();
};

}  // namespace qor::torvane::rights
