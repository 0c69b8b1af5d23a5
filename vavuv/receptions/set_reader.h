#pragma once
// Reading the dBase files of a set the accounting officer's program sent: each value through its
// field's own reader, a fault naming the file, the row and the field.
#include <QDate>
#include <QDir>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "framework/transfers.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/currency.h"

namespace qor::vavuv::receptions {

// The file of that name in the folder, whatever its letter case; empty when absent.
inline QString TrouverFichierJeu(const QString& dossier, const QString& nom) {
    const QDir d(dossier);
    for (const QString& f : d.entryList(QDir::Files))
        if (f.compare(nom, Qt::CaseInsensitive) == 0) return d.filePath(f);
    return QString();
}

// One file being read: each value through the field's own reader, a fault named.
class LecteurJeu {
  public:
    LecteurJeu(const QString& dossier, const QString& nom) : nom_(nom) {
        const QString chemin = TrouverFichierJeu(dossier, nom);
        if (!chemin.isEmpty()) table_ = dbf::DbfTable::Open(chemin);
    }
    bool Present() const { return table_ != nullptr; }
    int Lignes() const { return table_ ? table_->RecordCount() : 0; }
    bool Supprimee(int r) const { return table_->IsDeleted(r); }
    void SetLigne(int r) { ligne_ = r; }

    [[noreturn]] void refuser(const QString& champ, const QString& raison) const {
        throw ETransfertInvalide(QStringLiteral("Fichier %1, ligne %2, champ %3 : %4")
                                     .arg(nom_)
                                     .arg(ligne_ + 1)
                                     .arg(champ, raison));
    }
    template <class F>
    auto lire(const QString& champ, F f) const {
        const int i = table_->FieldIndex(champ);
        if (i < 0) refuser(champ, QStringLiteral("le champ est absent du fichier."));
        try {
            return f(i);
        } catch (const ETransfertInvalide&) {
            throw;
        } catch (const std::exception& e) {
            refuser(champ, QString::fromUtf8(e.what()));
        }
    }
    // A text, right-trimmed; empty when the field is absent and `facultatif`.
    QString Texte(const QString& champ, bool facultatif = false, bool rogner = true) const {
        if (facultatif && table_->FieldIndex(champ) < 0) return QString();
        const QString t = lire(champ, [&](int i) { return table_->IsNull(ligne_, i) ? QString() : table_->AsString(ligne_, i); });
        if (ContientCaractereControle(t)) refuser(champ, QStringLiteral("le texte contient un caractère de contrôle."));
        QString s = t;
        while (rogner && s.endsWith(QLatin1Char(' '))) s.chop(1);
        return s;
    }
    // A whole number, 0 when empty; never below zero.
    int Entier(const QString& champ) const {
        const std::int64_t v = lire(champ, [&](int i) { return table_->IsNull(ligne_, i) ? std::int64_t(0) : table_->AsInteger(ligne_, i); });
        if (v < 0 || v > 99999) refuser(champ, QStringLiteral("la valeur %1 est hors des bornes.").arg(v));
        return static_cast<int>(v);
    }
    Currency Montant(const QString& champ) const {
        const Currency c = lire(champ, [&](int i) { return table_->IsNull(ligne_, i) ? Currency() : table_->AsCurrency(ligne_, i); });
        if (c < Currency()) refuser(champ, QStringLiteral("le montant %1 est négatif.").arg(c.toString(2)));
        return c;
    }
    QDate Date(const QString& champ) const {
        return lire(champ, [&](int i) { return table_->IsNull(ligne_, i) ? QDate() : table_->AsDate(ligne_, i); });
    }
    bool Logique(const QString& champ) const {
        return lire(champ, [&](int i) { return !table_->IsNull(ligne_, i) && table_->AsBoolean(ligne_, i); });
    }

  private:
    QString nom_;
    std::unique_ptr<dbf::DbfTable> table_;
    int ligne_ = 0;
};

template <class T>
inline void ChaqueLigneJeu(LecteurJeu& l, std::vector<T>& out, const std::function<T(LecteurJeu&)>& lire) {
    for (int r = 0; r < l.Lignes(); ++r) {
        if (l.Supprimee(r)) continue;
        l.SetLigne(r);
        out.push_back(lire(l));
    }
}


}  // namespace qor::vavuv::receptions
