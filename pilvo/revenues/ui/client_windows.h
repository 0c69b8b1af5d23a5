#pragma once
// "Clients": the list window of the clients of mémoires and the client dialog, which the mémoire
// dialogs open too (context "MEMOIRE", the client given by id).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "pilvo/revenues/clients.h"

namespace qor::pilvo::revenues {

class TfrmDetailClient : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailClient(TdmClients& dm, int mode, QWidget* owner = nullptr);
    // Mode 0 create, 1 modify, 2 view. Context "CLIENT": the list's current client; "MEMOIRE": the
    // client of `clientId`. Out, in creation: the new client's id. 1 (mrOk) when saved, 2 otherwise.
    static int ShowCreateModal(TdmClients& dm, int mode, QString& nom, const QString& contexte, bool nomModifiable,
                               Currency chiffre, std::int64_t& clientId, QWidget* owner = nullptr);

    QLineEdit *edNom, *edAdresse, *edCodePostal, *edVille, *edTelephone, *edFax, *edCorrespondant, *edReference,
        *edIdentifiant;
    QCheckBox *cbTemporaire, *cbDematerialise;
    QLabel* lbChiffre;

    bool ControlerEcran() override;

  private:
    TdmClients& dm_;
    int mode_;
    std::int64_t id_ = -1;
    QString nomLu_;
    TClient saisie() const;
    void afficher(const TClient& c);
    friend class TfrmVisuClients;
};

class TfrmVisuClients : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuClients(QWidget* parent = nullptr);
    ~TfrmVisuClients() override;
    TdmClients& Module() { return *dm_; }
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
    std::unique_ptr<TdmClients> dm_;
    void detail(int mode);
};

}  // namespace qor::pilvo::revenues
