#ifndef VX_CONFIG_VXCONFIGFILETESTING_H
#define VX_CONFIG_VXCONFIGFILETESTING_H

// For tests only: lowers the caps of one configuration-file parse (sections created,
// option stores, bytes of keys and values stored), so that a test reaches them without
// building hundreds of megabytes; a negative value restores that cap's real bound.
void _vx_config_file_caps(long long sections, long long stores, long long bytes);

#endif
