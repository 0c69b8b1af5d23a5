#pragma once
// "Impression des créances": what the receivables report covers, one establishment or all of them,
// and, for the pupils' receivables, one quarter or all of them.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <functional>
#include <vector>

class QPushButton;

namespace qor::ledrin::receivables {

class TfrmEditionCreances : public QDialog {
    Q_OBJECT
  public:
    // What ShowCreateModal gives back when the quarter choice is allowed and no pupil receivable has
    // a quarter: nothing was shown.
    static constexpr int kSansTrimestre = 3;

    // `etablissements`: the user's establishment lines; `etablissement`: the preset code (empty for
    // none), which fixes the establishment choice; `trimestres`: the pupils' quarters, offered when
    // `trimestreAutorise`.
    TfrmEditionCreances(const QStringList& etablissements, const QString& etablissement, bool trimestreAutorise,
                        const std::vector<int>& trimestres, QWidget* parent = nullptr);

    // The modal result; on OK `etablissement` is the chosen code (empty for "L'ensemble") and
    // `trimestre` the chosen quarter (0 for all, or when the choice was not allowed). `executer` runs
    // the dialog (exec when none) and gives its modal result.
    static int ShowCreateModal(QString& etablissement, bool trimestreAutorise, int& trimestre,
                               const QStringList& etablissements, const std::vector<int>& trimestres,
                               QWidget* parent = nullptr,
                               const std::function<int(TfrmEditionCreances&)>& executer = {});

    QString EtablissementChoisi() const;
    int TrimestreChoisi() const;

    QGroupBox* rgEtab;
    QRadioButton* rbUnEtab;
    QRadioButton* rbTousEtabs;
    QComboBox* cbEtab;
    QGroupBox* rgSelection;
    QRadioButton* rbUnTrimestre;
    QRadioButton* rbTousTrimestres;
    QComboBox* cbTrimestre;
    QPushButton* btOk;
    QPushButton* btAnnuler;
    QPushButton* btAide;

  private:
    bool trimestreAutorise_;
    void majVisibilite();
};

}  // namespace qor::ledrin::receivables
