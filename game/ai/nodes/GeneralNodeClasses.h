#pragma once
// The node factory's entries for the general getter, list-collecting,
// condition and selection nodes, the wall search, the miscellaneous nodes
// and the info readers: each class under the
// type hash the tree files name it by.

class CQuarlBehaviorTreeManager;

void RegisterGeneralNodeClasses(CQuarlBehaviorTreeManager& manager);
