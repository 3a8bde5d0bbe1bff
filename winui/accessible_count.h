// For the tests only, never included by the program: how many accessible objects of ours are
// alive in this process.
#pragma once

namespace winui {

long LiveAccessibleObjects();

}  // namespace winui
