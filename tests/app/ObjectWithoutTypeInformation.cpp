#include "ObjectWithoutTypeInformation.h"

#include <QObject>

namespace {

class ObjectWithoutTypeInformation final : public QObject {
public:
    explicit ObjectWithoutTypeInformation(QObject* parent) : QObject(parent) {}
    // Defined here, so that the class's virtual table (without a type) is
    // made in this file only.
    ~ObjectWithoutTypeInformation() override;
};

ObjectWithoutTypeInformation::~ObjectWithoutTypeInformation() = default;

}  // namespace

QObject* makeObjectWithoutTypeInformation(QObject* parent) { return new ObjectWithoutTypeInformation(parent); }
