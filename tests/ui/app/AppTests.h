/*
 * Declares factories that pass ownership of app test objects to the caller.
 */
#pragma once

#include <QObject>

#include <memory>

std::unique_ptr<QObject> makeMainDlgLogicTest();
std::unique_ptr<QObject> makeMainDlgTest();
