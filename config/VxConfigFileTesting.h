#ifndef VX_CONFIG_VXCONFIGFILETESTING_H
#define VX_CONFIG_VXCONFIGFILETESTING_H

// For tests only: lowers the caps of one configuration-file parse (sections created,
// option stores, bytes of sections and options built, references expanded, bytes copied or
// scanned for them, names the headers expand to), so that a test or a fuzz run reaches
// them without building hundreds of megabytes; a negative value restores that cap's
// real bound.
void _vx_config_file_caps(long long sections, long long stores, long long bytes, long long references = -1,
                          long long expandBytes = -1, long long headerNames = -1);

// For tests only: the references that the expansions of all parses have met so far,
// followed or not, so that a test can count the work an expansion's budget lets it do.
long long _vx_config_file_references();

#endif
