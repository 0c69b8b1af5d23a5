#pragma once
// The reader of the installer's line-based files (catalogue, description files, parameter file):
// CP1252 text, "[section]" headers, key lines "Key=value" and item lines "Key: value ; Key: value",
// names compared after MajSansAccent, and the [Variables] section's "{name}" substitution.
// Lookups never fail: they give the caller's default.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace qor::quentar {

class TFileINF {
  public:
    // Reads the file (adding its sections to those held) and substitutes its variables; false with
    // Erreur() on failure.
    bool Charger(const QString& chemin);
    // The same from bytes already read; `chemin` names the file in the messages.
    bool ChargerOctets(const QByteArray& octets, const QString& chemin);
    void Vider();
    bool ChoisirSection(const QString& nom);
    // The current section's content lines (none without a current section).
    int NombreLignes() const;
    QString Ligne(int index) const;
    QString LireValeur(const QString& cle, const QString& defaut = {}) const;
    QString LireItem(int index, const QString& cle, const QString& defaut = {}) const;
    const QString& Erreur() const { return erreur_; }

    // The value of an item in any text of the item-line shape.
    static QString ItemDe(const QString& ligne, const QString& cle, const QString& defaut = {});

  private:
    std::map<QString, QStringList> sections_;  // by normalised name
    const QStringList* courante_ = nullptr;
    QString erreur_;
    void substituerVariables();
};

}  // namespace qor::quentar
